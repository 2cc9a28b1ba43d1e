// The systemd user unit of an unattended log, as systemd reads it: where a
// user service manager runs, it runs a log of a simulated meter for real
// (started, samples in the logbook, stopped cleanly); where none runs, as
// in most containers and CI, systemd-analyze verifies it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli_run.h"
#include "install_paths.h"
#include "logbook/logbook.h"
#include "sim_fixture.h"
#include "test_files.h"

namespace lmv::test {
namespace {

namespace fs = std::filesystem;

const std::string kTestUnitDir = LMV_PACKAGING_BINARY_DIR "/systemd-test";
const std::string kUnit = "lumetrevisor-log@.service";

bool userManagerRuns() {
  const ShellRun run = runShell("systemctl --user is-system-running");
  return run.out.starts_with("running") || run.out.starts_with("degraded");
}

TEST(SystemdUnit, VerifiesAsTheUsersServiceManagerReadsIt) {
  if (runShell("command -v systemd-analyze").exitCode != 0) GTEST_SKIP() << "systemd-analyze is not installed";
  TempDir dir;
  // verify --user needs a runtime folder of its own; the manual pages are
  // not looked up (they are installed with the package, not here).
  const ShellRun run = runShell("cd " + shellQuoted(dir.path()) + " && XDG_RUNTIME_DIR=" + shellQuoted(dir.path()) +
                                " SYSTEMD_UNIT_PATH=" + shellQuoted(kTestUnitDir) +
                                ": systemd-analyze verify --user --man=no lumetrevisor-log@gallery.service");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out, "") << "no warning either";
  // The installed unit runs the installed program.
  std::ifstream in(std::string(LMV_PACKAGING_BINARY_DIR) + "/systemd/" + kUnit);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ExecStart=" LMV_INSTALL_TEST_PREFIX "/" LMV_INSTALL_TEST_BINDIR
                      "/lumetrevisor-cli log --config %E/lumetrevisor/log/%i.conf"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("KillSignal=SIGINT"), std::string::npos);
  EXPECT_NE(text.find("Restart=on-failure"), std::string::npos);
}

TEST(SystemdUnit, RunsALogUnderTheUsersServiceManager) {
  if (!userManagerRuns()) GTEST_SKIP() << "no user service manager runs here; the unit is verified only";
  TempDir dir;
  SimulatedMeter meter;
  const std::string name = "lmv-test-" + std::to_string(::getpid());
  const ShellRun env = runShell("systemctl --user show-environment | sed -n 's/^XDG_CONFIG_HOME=//p'");
  const char* home = std::getenv("HOME");
  const std::string configHome = !env.out.empty() ? env.out.substr(0, env.out.find('\n'))
                                                  : std::string(home ? home : "/nonexistent") + "/.config";
  const std::string config = configHome + "/lumetrevisor/log/" + name + ".conf";
  fs::create_directories(fs::path(config).parent_path());
  const std::string logbook = dir.file("unit.lxlg");
  {
    std::ofstream out(config);
    out << "# made by the unit's test\nlogbook = " << logbook << "\nport = " << meter.path() << "=unit test\nfast = 2\n";
  }
  const std::string service = "lumetrevisor-log@" + name + ".service";
  ASSERT_EQ(runShell("systemctl --user link " + shellQuoted(kTestUnitDir + "/" + kUnit)).exitCode, 0);
  const ShellRun start = runShell("systemctl --user start " + service);
  bool logged = false;
  for (int i = 0; start.exitCode == 0 && i < 600 && !logged; ++i) {
    auto book = Logbook::open(logbook);
    logged = book && book.value()->meterCount() == 1 && book.value()->series(0).sampleCount() >= 5;
    if (!logged) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const ShellRun stop = runShell("systemctl --user stop " + service);
  const ShellRun status = runShell("systemctl --user show -p ExecMainStatus --value " + service);
  runShell("systemctl --user disable " + kUnit + "; systemctl --user reset-failed " + service);
  fs::remove(config);
  EXPECT_EQ(start.exitCode, 0) << start.out;
  EXPECT_TRUE(logged) << "the unit logged no samples";
  EXPECT_EQ(stop.exitCode, 0) << stop.out;
  EXPECT_EQ(status.out, "0\n") << "stopped cleanly";
  EXPECT_EQ(meter.simulator().commandLog().back(), ":SYST:GTL");
}

}  // namespace
}  // namespace lmv::test
