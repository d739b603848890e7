// Applying a sound-matching candidate to the live instrument as one edit.
#pragma once

#include <vector>

class VeskAudioProcessor;

namespace vesk::anneal
{
/** Message thread: the candidate's genes become the live sound, exactly as the search heard it: the blank init
    sound first (so nothing of the previous sound stays), then the genes and the fixed values. The host sees one
    change gesture per parameter around the whole change, and it is one undo transaction. */
void applyCandidate (VeskAudioProcessor& live, const std::vector<float>& genes);
} // namespace vesk::anneal
