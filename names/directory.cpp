// Splitting a DOS name before its last component, the same on every host.
#include "names/directory.h"

#include "names/drive_letter.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

HostName Directory::Known(const std::string& dos_component, HostStep step) const {
  const auto found = found_.find(dos_component);
  return found != found_.end() ? found->second : Find(dos_component, step);
}

DosPlace SplitDosName(const std::string& dos_name) {
  // A drive counts as directory even without a separator: "C:B.TXT" splits at 2 into "C:" and
  // "B.TXT", and "C:\A\B.TXT" at 5 into "C:\A\" and "B.TXT".
  size_t start = IsDriveLetter(SplitDrive(dos_name).letter) ? 2 : 0;
  for (size_t i = start; i < dos_name.size(); ++i)
    if (IsSeparator(dos_name[i])) start = i + 1;
  return {dos_name.substr(0, start), dos_name.substr(start)};
}

void Directory::Found(const std::string& dos_component, const HostName& host) const {
  // Only entries that exist are remembered; a vanished one is dropped, so that Known looks again
  // instead of returning its old name.
  if (host.exists)
    found_.insert_or_assign(dos_component, host);
  else
    found_.erase(dos_component);
}

HostName Directory::Find(const std::string& dos_component, HostStep step) const {
  const HostName host = names_.ResolveIn(fd_, path_, dos_component);
  if (host.error != 0) FailHost(host.error, step);
  Found(dos_component, host);
  return host;
}

HostName Directory::FindSearchedOnce(const std::string& dos_component, HostStep step) const {
  // The set is keyed in upper case, so one search in vain counts for every spelling of the name,
  // whereas found_ is keyed by the component as given.
  const std::string upper = DosUpper(dos_component);
  const bool searched = kept_.searched_absent.count(upper) != 0;
  const HostName host =
      names_.ResolveIn(fd_, path_, dos_component, searched ? Spellings::kExact : Spellings::kAny);
  if (host.error != 0) FailHost(host.error, step);
  Found(dos_component, host);
  // An entry that turns up clears the mark, so if it is gone later the next look tries any
  // spelling again.
  if (host.exists)
    kept_.searched_absent.erase(upper);
  else
    kept_.searched_absent.insert(upper);
  return host;
}

void Directory::ForgetSearch(const std::string& name) const {
  kept_.searched_absent.erase(DosUpper(name));
}

}  // namespace platform
