// zervik-peer: a copy of Zervik without a window, for developers, CI and
// users who check a network set-up against a real copy.
#include <QCoreApplication>
#include <QTimer>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "tools/peer/peer.h"
#include "tools/peer/peer_options.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = zervik::ParsePeerOptions(args);
  if (auto* error = std::get_if<zervik::TPeerUsageError>(&parsed)) {
    std::cerr << "zervik-peer: " << error->reason << "\n" << zervik::kPeerUsage;
    return 2;
  }
  const zervik::TPeerOptions& options = std::get<zervik::TPeerOptions>(parsed);
  const auto quit = [](int code) { QCoreApplication::exit(code); };
  if (options.findServers) {
    zervik::TServerFinder finder(options, std::cout, std::cerr, quit);
    // The exit code comes through the event loop.
    QTimer::singleShot(0, [&finder] { finder.Start(); });
    return app.exec();
  }
  zervik::TPeer peer(options, std::cout, std::cerr, quit);
  // A failed start has told its reason; the exit code comes through the
  // event loop either way.
  peer.Start();
  return app.exec();
}
