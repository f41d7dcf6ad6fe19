/*
 * Starts Qt, hands the command line without the program name to the application object, and enters
 * the event loop only if this process stays.
 */
#include <QApplication>
#include <string>
#include <vector>

#include "shell/app/fgt_app.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  CFGTApp app;
  const CFGTApp::StartResult started = app.InitInstance(arguments, CFGTApp::Options{});
  if (started == CFGTApp::StartResult::kForwarded) return 0;
  if (started == CFGTApp::StartResult::kFailed) return 1;
  return QApplication::exec();
}
