// The system-wide single-instance lock: a lock file named after the lock in
// the user's runtime folder. A lock left behind by a process that died is
// taken over.
#pragma once

#include <QLockFile>
#include <QString>

namespace platform {

class InstanceLock {
 public:
  explicit InstanceLock(const QString& name);
  // True when this process now holds the lock; false when another live
  // process holds it.
  bool TryLock();
  void Unlock() { lock_.unlock(); }
  QString path() const { return path_; }

 private:
  QString path_;
  QLockFile lock_;
};

}  // namespace platform
