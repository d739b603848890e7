// Every painting test of the kit draws text in one fixed typeface: DejaVu Sans from its file, behind the product's
// regular face, so that neither the machine's fonts nor its artwork change a width or a pixel.
#include "toolkit/ToolkitTestSupport.h"
#include "ui/editor/Type.h"

#include <gtest/gtest.h>

namespace
{
class ControlKitTypeface final : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_NE (vesk::test::testTypeface(), nullptr) << "fonts-dejavu-core is missing";
        tessel2::useBrandTypeface (vesk::test::testTypeface());
        // Without faces of its own the product's regular font is the brand font, now the test face.
        if (auto* faces = vesk::ui::type::Faces::getInstance())
        {
            faces->regularFace = nullptr;
            faces->lightFace = nullptr;
        }
    }
};

[[maybe_unused]] testing::Environment* const controlKitTypeface =
    testing::AddGlobalTestEnvironment (new ControlKitTypeface);
} // namespace
