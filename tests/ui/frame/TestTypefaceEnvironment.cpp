// Every frame test paints with the one fixed test typeface behind the toolkit's brand font, installed before
// the first test and kept: laid-out text is cached by font name, so the face must not change between tests.
#include "toolkit/ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class FrameTypefaceEnvironment final : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_NE (vesk::test::testTypeface(), nullptr) << "fonts-dejavu-core is missing";
        tessel2::useBrandTypeface (vesk::test::testTypeface());
    }
};

[[maybe_unused]] testing::Environment* const frameTypefaceEnvironment =
    testing::AddGlobalTestEnvironment (new FrameTypefaceEnvironment);
} // namespace
