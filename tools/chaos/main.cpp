// zervik-chaos: runs the chaos test of the match (two whole copies, a pipe
// with random latency, random player actions; see tests/match/chaos.h) for
// many seeds, for longer than the test suite can.
//
//   zervik-chaos --seeds N --from S      runs seeds S .. S+N-1
//   zervik-chaos --seed S --replay FILE  replays the events in FILE
//   options: --min-events N --max-events N  actions per run (20, 80)
//            --latency MS                   the slowest message (300)
//            --resume                       both copies resume a dropped link
//                                           (with --replay: as the run did)
//            --shrink                       shrinks the first failure
//            --all                          names every failing seed
//            --trace                        with --replay: every message and screen
//            --quiet-failures               exit 0 even when runs fail
//
// Prints one summary line, the count of failures by check, and the first
// failing seed with the events that replay it. Exits 1 when a run failed.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "tests/match/chaos.h"

namespace {

using namespace zervik::testing;

struct TToolOptions {
  std::uint32_t from = 1;
  std::uint32_t seeds = 1000;
  std::string replayFile;
  bool shrink = false;
  bool all = false;
  bool quietFailures = false;
  bool trace = false;
  TChaosOptions chaos;
};

int Usage(const std::string& why) {
  std::cerr << "zervik-chaos: " << why << "\n"
            << "usage: zervik-chaos [--seeds N] [--from S] [--min-events N] [--max-events N] "
               "[--latency MS]\n"
            << "                    [--resume] [--shrink] [--all] [--quiet-failures]\n"
            << "       zervik-chaos --seed S --replay FILE [--latency MS] [--resume] [--shrink] "
               "[--trace]\n";
  return 2;
}

bool ReadNumber(const char* text, std::uint32_t& value) {
  char* end = nullptr;
  const unsigned long long number = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || number > 0xFFFFFFFFull) return false;
  value = static_cast<std::uint32_t>(number);
  return true;
}

void PrintFailure(const TChaosResult& failing, bool shrink) {
  std::cout << failing.Report();
  if (!shrink) return;
  const TChaosResult shrunk = ShrinkChaos(failing);
  std::cout << "shrunk to " << shrunk.events.size() << " of " << failing.events.size()
            << " events:\n"
            << shrunk.Report();
}

}  // namespace

int main(int argc, char** argv) {
  TToolOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto number = [&](std::uint32_t& value) {
      return i + 1 < argc && ReadNumber(argv[++i], value);
    };
    std::uint32_t value = 0;
    if (arg == "--seeds") {
      if (!number(options.seeds)) return Usage("--seeds needs a number");
    } else if (arg == "--from" || arg == "--seed") {
      if (!number(options.from)) return Usage(arg + " needs a number");
      if (arg == "--seed") options.seeds = 1;
    } else if (arg == "--min-events") {
      if (!number(value)) return Usage("--min-events needs a number");
      options.chaos.minEvents = static_cast<int>(value);
    } else if (arg == "--max-events") {
      if (!number(value)) return Usage("--max-events needs a number");
      options.chaos.maxEvents = static_cast<int>(value);
    } else if (arg == "--latency") {
      if (!number(value)) return Usage("--latency needs a number");
      options.chaos.maxLatencyMs = static_cast<int>(value);
    } else if (arg == "--resume") {
      options.chaos.resume = true;
    } else if (arg == "--replay") {
      if (i + 1 >= argc) return Usage("--replay needs a file");
      options.replayFile = argv[++i];
    } else if (arg == "--shrink") {
      options.shrink = true;
    } else if (arg == "--all") {
      options.all = true;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--quiet-failures") {
      options.quietFailures = true;
    } else {
      return Usage("unknown option " + arg);
    }
  }

  if (!options.replayFile.empty()) {
    std::ifstream file(options.replayFile);
    if (!file) return Usage("cannot read " + options.replayFile);
    std::stringstream text;
    text << file.rdbuf();
    const auto events = ParseChaosEvents(text.str());
    if (!events) return Usage(options.replayFile + " holds a line that is no event");
    NameSeedForCrashes(options.from);
    const TChaosResult result =
        options.trace ? TraceChaos(options.from, *events, std::cout, options.chaos)
                      : ReplayChaos(options.from, *events, options.chaos);
    if (result.failure)
      PrintFailure(result, options.shrink);
    else
      std::cout << result.Report();
    return result.failure && !options.quietFailures ? 1 : 0;
  }

  std::map<std::string, int> failuresByCheck;
  std::map<std::string, std::uint32_t> firstSeedByCheck;
  std::optional<TChaosResult> firstFailure;
  TChaosStats total;
  int failed = 0;
  for (std::uint32_t n = 0; n < options.seeds; ++n) {
    const std::uint32_t seed = options.from + n;
    NameSeedForCrashes(seed);
    TChaosResult result = RunChaos(seed, options.chaos);
    total.Add(result.stats);
    if (!result.failure) continue;
    ++failed;
    const std::string& check = result.failure->check;
    if (failuresByCheck[check]++ == 0) firstSeedByCheck[check] = seed;
    if (options.all)
      std::cout << "seed " << seed << ": " << check << ": " << result.failure->detail << "\n";
    if (!firstFailure) firstFailure = std::move(result);
  }
  const std::uint32_t last = options.from + (options.seeds > 0 ? options.seeds - 1 : 0);
  std::cout << "zervik-chaos: " << options.seeds << " runs, seeds " << options.from << "-" << last
            << ": " << options.seeds - static_cast<std::uint32_t>(failed) << " passed, " << failed
            << " failed (" << total.gamesStarted << " games started, " << total.matchesEnded
            << " matches ended, " << total.settleChecks << " settle checks)\n";
  if (options.chaos.resume)
    std::cout << "  links waited for " << total.waitsBegun << " times, resumed "
              << total.linksResumed << ", games found different " << total.gamesDiffered
              << " (counted on each copy)\n";
  std::cout << "  actions that acted (ignored):";
  for (int kind = 0; kind < ckKindCount; ++kind)
    std::cout << (kind ? ", " : " ") << ChaosKindName(static_cast<TChaosKind>(kind)) << " "
              << total.acted[static_cast<std::size_t>(kind)] << " ("
              << total.ignored[static_cast<std::size_t>(kind)] << ")";
  std::cout << "\n";
  for (const auto& [check, count] : failuresByCheck)
    std::cout << "  " << check << ": " << count << " (first seed " << firstSeedByCheck[check]
              << ")\n";
  if (firstFailure) {
    std::cout << "first failing seed " << firstFailure->seed << ":\n";
    PrintFailure(*firstFailure, options.shrink);
  }
  return failed > 0 && !options.quietFailures ? 1 : 0;
}
