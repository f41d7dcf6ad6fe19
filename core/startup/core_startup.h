// Starting and stopping the core, once each, in a fixed order; the three short texts loaded at
// start-up; the request the core makes when it wants the shell to end the program; help topic links.
#pragma once

#include <cstdint>

bool CoreStartup();
void CoreShutdown();
bool LoadStartupTexts();
bool CheckResourceBuildStamp();

extern const char* RangeSeparatorText;
extern const char* EllipsisText;
extern std::int32_t EllipsisLength;
extern const char* PiText;
extern std::int32_t PiLength;

// The program's own build stamp, which the string resources must carry.
inline constexpr char kProgramBuildStamp[] = "Win_0534_";

struct PendingCommandRecord {
  std::int32_t raised;
  std::int32_t code;
  std::int32_t parameter;
};
extern PendingCommandRecord PendingCommand;

void SetPendingCommand(std::int32_t code, std::int32_t parameter);
bool GetPendingCommand(std::int32_t* code, std::int32_t* parameter);
void ClearPendingCommand();

// Item topic of string group 21: "<none>" for 0, else a "help://" link.
void GetHelpTopicText(std::int32_t topic, char* buffer, std::int32_t size);
