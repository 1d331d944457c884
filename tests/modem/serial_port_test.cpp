// The serial port over a real device: a pseudo-terminal of the modem
// simulator stands in for COMn, and a missing device for a missing port.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "platform/qt/qt_serial_port.h"
#include "tests/modem/modem_sim_support.h"

namespace zervik {
namespace {

using test::ProcessUntil;
using test::TModemSim;
using test::TRawPort;

// A port number names COMn, and its default device is /dev/ttyS with the number minus one, so COM3
// is /dev/ttyS2 and COM1 is /dev/ttyS0. Port 0 has no default device and gives an empty path.
TEST(SerialPort, NamesAndDefaultDevices) {
  TVaComm port;
  port.PortNum = 3;
  EXPECT_EQ(port.PortName(), "COM3");
  EXPECT_EQ(port.DevicePath(), "/dev/ttyS2");
  EXPECT_EQ(DefaultComDevice(1), "/dev/ttyS0");
  EXPECT_EQ(DefaultComDevice(0), "");
}

// The constructor takes a function from port number to device path. Here every number maps to a
// path inside an empty temporary folder, so no such device exists.
TEST(SerialPort, MissingDeviceFailsToOpenAndAClosedPortDoesNothing) {
  test::TestApp();
  QTemporaryDir dir;
  const std::string missing = dir.path().toStdString() + "/no-such-tty";
  TVaComm port([&](int) { return missing; });
  port.PortNum = 3;
  // Open returns an optional error: an engaged value is a failure with a kind and a detail, and an
  // empty one is success. That is why ASSERT_FALSE(port.Open()) means "opened".
  const std::optional<TPortError> error = port.Open();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, peNotFound) << error->detail;
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.WriteText("ATZ\r"));
  EXPECT_FALSE(port.GetModemStatus(msRlsd)) << "a closed port has no carrier";

  // A mapper that gives an empty path means no device is set, and this is reported as peNoDevice
  // rather than peNotFound. The second Open shows that a failed open can be tried again with the
  // same result.
  TVaComm unmapped([](int) { return std::string(); });
  ASSERT_TRUE(unmapped.Open());
  EXPECT_EQ(unmapped.Open()->kind, peNoDevice);

  // Not a terminal at all.
  TVaComm regular([&](int) { return dir.path().toStdString(); });
  // The path is the folder itself, which exists but is no terminal. Only the failure is checked,
  // not its kind.
  EXPECT_TRUE(regular.Open());
}

TEST(SerialPort, WritesReadsAndReportsTheCarrierPresentOnAPseudoTerminal) {
  TModemSim sim;
  ASSERT_TRUE(sim.started);
  // Only COM3 leads to the simulator's side A; any other number gets an empty path.
  TVaComm port([&](int n) { return n == 3 ? sim.a : std::string(); });
  std::string received;
  // Received bytes may come in several pieces, so they are appended, and each check waits with
  // ProcessUntil, which runs the event loop until the condition holds.
  port.onDataReceived = [&](std::string_view bytes) { received += bytes; };
  port.PortNum = 3;
  ASSERT_FALSE(port.Open());
  EXPECT_TRUE(port.IsOpen());
  EXPECT_TRUE(port.GetModemStatus(msRlsd)) << "a pseudo-terminal has no carrier line to read";
  ASSERT_TRUE(sim.LogHas("A: port opened"));
  ASSERT_TRUE(port.WriteText("AT\r"));
  ASSERT_TRUE(ProcessUntil([&] { return received.find("\r\nOK\r\n") != std::string::npos; }))
      << received;
  EXPECT_TRUE(sim.LogHas("A< AT^M"));

  // Data both ways once the modems are connected.
  TRawPort other(sim.b);
  // Opening side B with a raw port is what the simulator logs as "B: port opened"; both sides must
  // be open before a dial can ring.
  ASSERT_TRUE(sim.LogHas("B: port opened"));
  ASSERT_TRUE(port.WriteText("ATDT1\r"));
  // A dials, B sees RING and answers with ATA, and only then does A get CONNECT 115200.
  ASSERT_TRUE(other.WaitFor("RING"));
  other.Write("ATA\r");
  ASSERT_TRUE(ProcessUntil([&] { return received.find("CONNECT 115200") != std::string::npos; }));
  // Cleared so that the next check compares only the frame sent after connecting, which must pass
  // through unchanged.
  received.clear();
  other.Write(">ver100/");
  ASSERT_TRUE(ProcessUntil([&] { return received == ">ver100/"; })) << received;
  ASSERT_TRUE(port.WriteText(">rbw0/"));
  ASSERT_TRUE(other.WaitFor(">rbw0/"));

  // Closing hangs up (DTR drops); the port opens again.
  port.Close();
  // After Close the carrier reads false again, as on a port that was never opened, and the other
  // side sees NO CARRIER.
  EXPECT_FALSE(port.GetModemStatus(msRlsd));
  ASSERT_TRUE(other.WaitFor("NO CARRIER"));
  ASSERT_FALSE(port.Open());
  EXPECT_TRUE(port.IsOpen());
}

}  // namespace
}  // namespace zervik
