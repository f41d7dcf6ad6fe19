// The toolbox's custom tool entry driven as a person drives it: its button held down until its
// drop-down opens, and an item chosen there.
//
//   (void)UseDropDown(frame, "Triangle Centers/Centroid");   // a tool of the tool folder
#pragma once

#include <QEvent>
#include <QString>
#include <QStringList>

class CMainFrame;
class QToolButton;
class QWidget;

QToolButton* CustomToolButton(CMainFrame* frame);
// A press, move or release of the left button in the middle of the widget.
void SendMouse(QWidget* widget, QEvent::Type type);
// Opens the drop-down by holding the button down and chooses the item at path from it (none: it
// is closed); answers what it offered.
QStringList UseDropDown(CMainFrame* frame, const QString& path);
// Answers the next Create New Tool's question for the new tool's name with the name.
void AnswerToolName(const QString& name);
