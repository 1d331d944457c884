// Arbitrary datagrams at the discovery port and at a searcher: nothing may
// crash or read out of bounds, whatever is taken for an answer or a query
// must be exactly what this program writes, and the searcher's list and the
// answerer's limit stay bounded.
//
// Input: records of
//   control byte:  low two bits   0: the datagram reaches a searcher
//                                 1: it reaches an answerer
//                                 2: a searcher's next round begins
//                  high six bits  the sender (its address) and the time
//   length byte:   the number of bytes of the datagram that follow
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/discovery.h"

namespace {

using namespace zervik;

void Check(bool holds) {
  if (!holds) std::abort();
}

void OneDatagram(std::string_view bytes) {
  if (const auto answer = ParseDiscoveryAnswer(bytes)) {
    // Read back to the byte: nothing is taken that this program would not
    // have written.
    Check(MakeDiscoveryAnswer(*answer) == bytes);
    Check(answer->port >= 1 && answer->port <= 0xFFFF);
    Check(answer->name.size() <= kMaxDiscoveryName && IsCleanUtf8(answer->name));
  }
  if (IsDiscoveryQuery(bytes)) Check(bytes == MakeDiscoveryQuery());
  const std::string name = DiscoveryName(bytes);
  Check(name.size() <= kMaxDiscoveryName && IsCleanUtf8(name));
  Check(DiscoveryName(name) == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OneDatagram(std::string_view(reinterpret_cast<const char*>(data), size));

  TFoundServers found;
  TAnswerLimit limit;
  std::int64_t now = 0;
  int answers = 0;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::uint8_t control = data[at];
    const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
    const std::string_view bytes(reinterpret_cast<const char*>(data + at + 2), length);
    at += 2 + length;
    const int sender = control >> 2;
    now += sender;
    const std::string host = sender % 2 ? "fe80::" + std::to_string(sender) + "%eth0"
                                        : "192.0.2." + std::to_string(sender);
    switch (control & 3) {
      case 0:
        OneDatagram(bytes);
        if (const auto answer = ParseDiscoveryAnswer(bytes)) found.Heard(*answer, host);
        break;
      case 1:
        if (IsDiscoveryQuery(bytes) && limit.Allow(host, now)) ++answers;
        break;
      case 2:
        found.NextRound();
        break;
      default:
        break;
    }
    Check(found.Servers().size() <= TFoundServers::kMaxServers);
    for (const TFoundServer& server : found.Servers())
      Check(server.port >= 1 && server.name.size() <= kMaxDiscoveryName);
  }
  // The time passed bounds the answers given: kPerSecond in every second
  // begun.
  Check(answers <= static_cast<int>(TAnswerLimit::kPerSecond) * static_cast<int>(now / 1000 + 1));
  return 0;
}
