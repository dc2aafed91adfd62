// The process-wide state of the system, saved when a test starts and put back
// when it ends, so that no test sees what an earlier one left behind and the
// tests pass in any order:
//
//   engine        IsamSuccess, IsamError, IsamDosError; an engine a test
//                 started is stopped and its open fileblocks dropped (as the
//                 death of the process would); the command line is cleared
//   messages      MyMsg, LastShownMsg
//   frame         FormScale, the clock texts NowText and NowSeconds
//   configuration ProgramIdent, Global, EtikettInst, RapportInst, the printer
//                 template and the saved default printer, the printer hooks
//   packing       PaketBuf, SkickaBuf
//   process       the working directory (KonfigInit changes it)
//
// The state of the window libraries (counter stack, register files) is put
// back by their own fixtures.
#pragma once

#include <memory>

namespace test_support {

class GlobalState {
 public:
  GlobalState();
  ~GlobalState();
  GlobalState(const GlobalState&) = delete;
  GlobalState& operator=(const GlobalState&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace test_support
