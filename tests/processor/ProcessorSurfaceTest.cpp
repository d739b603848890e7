// The processor's fixed answers, bus rule and start-up path.
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

TEST (ProcessorSurface, AnswersAsAnInstrument)
{
    VeskAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Vesk Synthesizer");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.1);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Every index asks for a name, including -3 and 99, which lie outside the single program. All
    // four get "Default", so the answer is not tied to the program count.
    for (int index : { -3, 0, 1, 99 })
        EXPECT_EQ (processor.getProgramName (index), "Default");
}
