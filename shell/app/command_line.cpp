/*
 * One pass over the arguments fills the switch map and the file list, remembering the last switch
 * so that the next argument can become its value. The named fields are read from the map after
 * that pass, so the last use of a repeated switch counts. Paths are worked out as text, without
 * looking at the disk.
 */
#include "shell/app/command_line.h"

#include <filesystem>

namespace {

bool TakesPath(const std::string& name) { return name == "t" || name == "pref" || name == "f"; }

std::string WithFolderSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string Absolute(const std::string& path, const std::string& currentFolder) {
  const std::filesystem::path given(path);
  if (given.is_absolute()) return given.lexically_normal().string();
  return (std::filesystem::path(currentFolder) / given).lexically_normal().string();
}

}  // namespace

bool CommandLineInfo::GetSwitchValue(const std::string& name, std::string* value) const {
  auto found = switches.find(name);
  if (found == switches.end()) return false;
  if (value != nullptr) *value = found->second;
  return true;
}

CommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments, const std::string& currentFolder) {
  CommandLineInfo info;
  std::string lastSwitch;
  for (const std::string& argument : arguments) {
    // A lone "-" is no switch: it is taken as a value or a file name.
    const bool isFlag = argument.size() > 1 && argument[0] == '-';
    if (isFlag) {
      lastSwitch = argument.substr(1);
      info.switches[lastSwitch] = "TRUE";
      continue;
    }
    if (!lastSwitch.empty()) {
      // Replaces the "TRUE" set above: "-ma a.fgt" stores "a.fgt" under "ma" and still lists the
      // file, while "-t tools" lists none.
      info.switches[lastSwitch] = argument;
      const bool consumed = TakesPath(lastSwitch);
      lastSwitch.clear();
      if (consumed) continue;
    }
    info.fileNames.push_back(Absolute(argument, currentFolder));
  }
  if (!info.fileNames.empty()) info.fileName = info.fileNames.front();
  std::string value;
  info.maximizeMain = info.GetSwitchValue("ma", nullptr);
  info.maximizeChildren = info.GetSwitchValue("md", nullptr);
  // "TRUE" here means that no value followed the switch, so the field stays empty.
  if (info.GetSwitchValue("pref", &value) && value != "TRUE") info.preferencesPath = Absolute(value, currentFolder);
  if (info.GetSwitchValue("t", &value) && value != "TRUE") info.toolFolderPath = WithFolderSeparator(value);
  if (info.GetSwitchValue("f", &value) && value != "TRUE") info.initialDialogFolder = WithFolderSeparator(value);
  return info;
}
