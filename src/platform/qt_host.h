// The Qt host: the platform seam as the running program has it.
#pragma once

#include "platform/host.h"

namespace platform {

class QtHost : public Host {
 public:
  int ShowModal(QDialog& dialog) override;
  int MessageBox(std::string_view caption, std::string_view text, unsigned flags) override;
  void Tone(int hz, int ms) override;
  int Cursor() override;
  void SetCursor(int shape) override;
  void ProcessEvents() override;
  bool OpenUrl(std::string_view url) override;
};

}  // namespace platform
