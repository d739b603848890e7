// The headless render tool's work for one parsed command line.
#pragma once

#include "tools/render/RenderOptions.h"

#include <atomic>
#include <ostream>

namespace vesk::render
{
constexpr int exitDone = 0;
constexpr int exitFailed = 1;  // the work began and could not be finished (writing failed)
constexpr int exitRefused = 2; // the input cannot be used; nothing was written

/** Runs `options` as vesk-render does: results and listings go to `out`, refusals (one line each), notes
    and progress to `err`. Returns the exit status. Needs the framework's message machinery. Stops early,
    leaving every output as it was, once `stop` becomes true. */
int runTool (const Options& options, std::ostream& out, std::ostream& err, const std::atomic<bool>* stop = nullptr);
} // namespace vesk::render
