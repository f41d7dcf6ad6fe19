/*
 * Registers the callbacks that start a custom tool and that pass an object's departure on to the
 * tool, script view, mouse, picking, motion and button code in turn.
 */
#include "core/tools/interaction/interaction_startup.h"

#include "core/model/graph/object_visibility.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/custom_tools/custom_tool_commands.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/interaction/mouse_interaction.h"
#include "core/tools/interaction/object_picking.h"
#include "core/tools/interaction/tool_engine.h"
#include "core/tools/interaction/toolbox.h"
#include "core/tools/motion/animation_engine.h"

namespace {

// Runs while the object can still be read. MouseObjectLeaving, for one, clears a press or
// remembered click that holds it, so no later release or double click reaches it.
void ObjectLeaving(ObjectRecord* object) {
  ToolObjectLeaving(object);
  ScriptViewObjectLeaving(object);
  MouseObjectLeaving(object);
  PickingObjectLeaving(object);
  StopMotionActivityOfObject(object);
  // A button leaving the sketch leaves the presentation queue: it must not run from there.
  ForgetButtonRun(object);
}

}  // namespace

void InstallInteraction() {
  InstallMotionEngine();
  InstallToolEngine();
  SetCustomToolStarter(SelectCustomTool);
  SetObjectActivityStopper(ObjectLeaving);
}
