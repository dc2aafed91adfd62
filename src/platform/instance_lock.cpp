#include "platform/instance_lock.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {
QString LockPath(const QString& name) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + name + QStringLiteral(".lock");
}
}  // namespace

InstanceLock::InstanceLock(const QString& name) : path_(LockPath(name)), lock_(path_) {
  // Never stale by age: only a lock whose owner process is gone is taken over.
  lock_.setStaleLockTime(0);
}

bool InstanceLock::TryLock() {
  return lock_.tryLock(0);
}

}  // namespace platform
