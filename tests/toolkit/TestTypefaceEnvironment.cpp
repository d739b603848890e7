// Every toolkit test paints with the one fixed test typeface, installed before the first test and kept: the
// framework keeps laid-out text by font name, so the face behind the brand font must not change between tests.
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class TestTypefaceEnvironment final : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_NE (vesk::test::testTypeface(), nullptr) << "fonts-dejavu-core is missing";
        tessel2::useBrandTypeface (vesk::test::testTypeface());
    }
};

[[maybe_unused]] testing::Environment* const testTypefaceEnvironment =
    testing::AddGlobalTestEnvironment (new TestTypefaceEnvironment);
} // namespace
