/*
 * Tests that an instance lock for one name is held by one holder at a time, is placed under the
 * temporary home's runtime folder, and that TryLock still succeeds over an existing lock file
 * naming another process.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSysInfo>

#include "support/temp_home.h"

namespace platform {
namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  test_support::TempHome home;  // XDG_RUNTIME_DIR among the folders
  const QString runtime = QString::fromStdString(home.path() + "/run");
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  InstanceLock first(QStringLiteral("ZOD"));
  InstanceLock second(QStringLiteral("ZOD"));
  ASSERT_TRUE(first.TryLock());
  EXPECT_TRUE(first.path().startsWith(runtime));
  EXPECT_FALSE(second.TryLock());
  // Unlock must free the name, or the second holder's retry below fails.
  first.Unlock();
  EXPECT_TRUE(second.TryLock());
}

TEST_F(InstanceLockTest, LockOfADeadProcessIsTakenOver) {
  InstanceLock lock(QStringLiteral("ZOD"));
  // The file is written at the lock's own path before TryLock, so the lock meets a file it never
  // created.
  QFile f(lock.path());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The lock file's own format: pid, application name, host name.
  f.write("2147483646\nbolviken\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  f.close();
  EXPECT_TRUE(lock.TryLock());
}

}  // namespace
}  // namespace platform
