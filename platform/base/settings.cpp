/*
 * Maps TSettings to the configuration file and back. ReadSettings starts from the struct's own
 * defaults and lets each key present in the file override one field, then reads the six [Ports]
 * device entries. WriteSettings writes the keys in a fixed order and stops at the first write that
 * fails. DeviceForComPort turns a port number into a serial device, using those [Ports] entries.
 */
#include "platform/base/settings.h"

namespace zervik {
namespace {

// Builds the [Ports] key for port n; 3 gives "COM3".
std::string ComPortKey(int n) { return "COM" + std::to_string(n); }

}  // namespace

std::string TSettings::DeviceForComPort(int n) const {
  // Port 0 (no port chosen) and any number above kComPortCount fall out here, so the array index
  // below is always 0..5.
  if (n < 1 || n > kComPortCount) return {};
  const std::string& device = comPortDevices[static_cast<std::size_t>(n - 1)];
  if (!device.empty()) return device;
  // Without an entry the number is shifted down by one: port 1 gives /dev/ttyS0, port 6 gives
  // /dev/ttyS5.
  return "/dev/ttyS" + std::to_string(n - 1);
}

TSettings ReadSettings(const TIniFile& ini) {
  TSettings s;
  // Each read passes the field's current value as the fallback, so a missing key keeps the default
  // set by TSettings.
  s.pieceSetName = ini.ReadString(kSectionOptions, kKeyFigures, s.pieceSetName);
  s.boardName = ini.ReadString(kSectionOptions, kKeyBoard, s.boardName);
  s.drawCoordinates = ini.ReadBool(kSectionOptions, kKeyDrawHV, s.drawCoordinates);
  s.serverAddress = ini.ReadString(kSectionPlayer, kKeyServerIp, s.serverAddress);
  s.pulseDialling = ini.ReadBool(kSectionOptions, kKeyModemPulse, s.pulseDialling);
  s.modemPort = ini.ReadInteger(kSectionOptions, kKeyModemPort, s.modemPort);
  s.lanPort = ini.ReadInteger(kSectionOptions, kKeyLanPort, s.lanPort);
  s.phoneNumber = ini.ReadString(kSectionPlayer, kKeyDefaultNumber, s.phoneNumber);
  s.playerName = ini.ReadString(kSectionPlayer, kKeyName, s.playerName);
  s.showMoveTargets = ini.ReadBool(kSectionOptions, kKeyMoveHints, s.showMoveTargets);
  // A missing COM key reads as empty, which DeviceForComPort treats as "use /dev/ttySn".
  for (int n = 1; n <= kComPortCount; ++n)
    s.comPortDevices[static_cast<std::size_t>(n - 1)] =
        ini.ReadString(kSectionPorts, ComPortKey(n), "");
  return s;
}

TIniWriteResult WriteSettings(TIniFile& ini, const TSettings& s) {
  // On a failed write the result is returned at once, and the keys after it keep their old values
  // in the file.
  if (auto r = ini.WriteString(kSectionPlayer, kKeyName, s.playerName); !r) return r;
  if (auto r = ini.WriteString(kSectionPlayer, kKeyServerIp, s.serverAddress); !r) return r;
  if (auto r = ini.WriteString(kSectionPlayer, kKeyDefaultNumber, s.phoneNumber); !r) return r;
  if (auto r = ini.WriteString(kSectionOptions, kKeyFigures, s.pieceSetName); !r) return r;
  if (auto r = ini.WriteString(kSectionOptions, kKeyBoard, s.boardName); !r) return r;
  if (auto r = ini.WriteBool(kSectionOptions, kKeyDrawHV, s.drawCoordinates); !r) return r;
  if (auto r = ini.WriteInteger(kSectionOptions, kKeyModemPort, s.modemPort); !r) return r;
  if (auto r = ini.WriteInteger(kSectionOptions, kKeyLanPort, s.lanPort); !r) return r;
  if (auto r = ini.WriteBool(kSectionOptions, kKeyModemPulse, s.pulseDialling); !r) return r;
  // Our own key is written once it matters: when the hints are off, or when
  // the file holds it already. A file that never had it keeps its bytes.
  const bool stored = ini.ReadString(kSectionOptions, kKeyMoveHints, "\x01") != "\x01";
  // "stored" tests whether MoveHints is present by reading it with a sentinel fallback; a key
  // whose text equals the sentinel would count as absent.
  if (!stored && s.showMoveTargets) return TIniWriteResult::Success();
  return ini.WriteBool(kSectionOptions, kKeyMoveHints, s.showMoveTargets);
}

}  // namespace zervik
