// Tabulation of a curve and its antiderivative.
#include "engine/drive/AdaaTable.h"

namespace vesk::adaa
{
Table::Table (const std::function<double (double)>& curve)
    : values (numPoints)
    , sums (numPoints)
{
    for (int i = 0; i < numPoints; ++i)
        values[i] = curve (-range + i * spacing);
    sums[0] = 0.0;
    for (int i = 0; i + 1 < numPoints; ++i)
        sums[i + 1] = sums[i] + (values[i] + values[i + 1]) * spacing / 2.0;
}
} // namespace vesk::adaa
