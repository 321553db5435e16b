// A fresh DOS machine in place of the process-wide one for the length of a
// test: no names met, no channel or handle open, no request counted.
#pragma once

#include <memory>

#include "dos/dos_machine.h"

namespace testing_support {

class FreshDosMachine {
 public:
  FreshDosMachine()
      : machine_(std::make_unique<platform::DosMachine>()),
        before_(platform::DosMachine::Replace(machine_.get())) {}
  // Puts the machine before back; the fresh one closes what it has open.
  ~FreshDosMachine() { platform::DosMachine::Replace(before_); }
  FreshDosMachine(const FreshDosMachine&) = delete;
  FreshDosMachine& operator=(const FreshDosMachine&) = delete;

  platform::DosMachine& operator*() const { return *machine_; }
  platform::DosMachine* operator->() const { return machine_.get(); }

 private:
  std::unique_ptr<platform::DosMachine> machine_;
  platform::DosMachine* before_;
};

}  // namespace testing_support
