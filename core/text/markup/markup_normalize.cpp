#include "core/text/markup/markup_normalize.h"

#include <cstring>

#include "core/foundation/memory.h"
#include "core/text/markup/markup_element_class.h"
#include "core/text/markup/markup_layout.h"

namespace {

// One node being normalized: its children are taken in turn, each detached while it is
// normalized in the frame above and then linked again where it was.
struct NormalizeFrame {
  MarkupNode* node;
  TextStyle inherited;
  MarkupNode** link;      // where the child being normalized goes back
  MarkupNode* following;  // that child's next sibling
  MarkupNode* child;      // the child as it was detached
  bool childWasDirty;
  bool changed;
  bool leftMarked;  // something under the node could not be normalized for want of memory
};

// Most trees are shallow: their frames stay in the walk's own record, deeper ones go to memory.
constexpr std::int32_t kInlineFrames = 48;

class Normalizer {
 public:
  Normalizer() = default;
  Normalizer(const Normalizer&) = delete;
  Normalizer& operator=(const Normalizer&) = delete;
  ~Normalizer() {
    if (frames_ != inline_) FreeCoreMemory(frames_);
  }

  // The walk of a function that normalizes each child marked for it and then the node itself,
  // the kind's operation making one change at a time until nothing is left to change, but with
  // the nodes under way in frames rather than in calls. Should memory run out (for deeper frames,
  // or for a change a kind's operation has to make), what could not be done is left as it is and
  // stays marked, with every node above it: the tree stays whole, and a later run takes it up.
  MarkupNode* Run(MarkupNode* root, const TextStyle* inherited) {
    if (!Push(root, inherited)) return root;
    for (;;) {
      NormalizeFrame* frame = &frames_[top_ - 1];
      if (*frame->link != nullptr) {
        MarkupNode* child = *frame->link;
        frame->following = child->next;
        // Detached while it is processed, then relinked in the same place.
        child->parent = nullptr;
        child->next = nullptr;
        frame->child = child;
        frame->childWasDirty = child->dirty != kMarkupClean;
        if (child->needsNormalize != 0) {
          TextStyle childStyle;
          MarkupChildContextStyle(frame->node, child, &frame->inherited, &childStyle);
          if (Push(child, &childStyle)) continue;
          frame->leftMarked = true;
        }
        Relink(frame, child);
        continue;
      }
      MarkupNode* node = frame->node;
      if (frame->changed) MarkupMarkDirty(node);
      node->needsNormalize = 0;
      bool leftMarked = frame->leftMarked;
      const NormalizeOp normalize = MarkupClassOf(node)->normalize;
      if (normalize != nullptr) {
        MarkupNode* normalized = normalize(node, &frame->inherited);
        if (normalized != nullptr) {
          node = normalized;
        } else {
          leftMarked = true;  // the node is as it was
        }
      }
      frame = &frames_[top_ - 1];
      frame->node = node;
      // Once something is left undone the node is not taken again in this run: it would only
      // meet the same shortage.
      if (!leftMarked && node->needsNormalize != 0) {
        StartPass(frame);
        continue;
      }
      if (leftMarked) node->needsNormalize = 1;
      --top_;
      if (top_ == 0) return node;
      NormalizeFrame* parent = &frames_[top_ - 1];
      if (leftMarked) parent->leftMarked = true;
      if (node != parent->child && parent->childWasDirty) parent->changed = true;
      Relink(parent, node);
    }
  }

 private:
  static void StartPass(NormalizeFrame* frame) {
    frame->changed = false;
    frame->leftMarked = false;
    frame->link = &frame->node->firstChild;
  }

  static void Relink(NormalizeFrame* frame, MarkupNode* child) {
    if (child->dirty != kMarkupClean) frame->changed = true;
    child->parent = frame->node;
    child->next = frame->following;
    *frame->link = child;
    frame->link = &child->next;
  }

  bool Push(MarkupNode* node, const TextStyle* inherited) {
    if (top_ == capacity_ && !Grow()) return false;
    NormalizeFrame* frame = &frames_[top_++];
    frame->node = node;
    frame->inherited = *inherited;
    frame->following = nullptr;
    frame->child = nullptr;
    frame->childWasDirty = false;
    StartPass(frame);
    return true;
  }

  bool Grow() {
    const std::int32_t capacity = capacity_ * 2;
    auto* grown = AllocCoreRecords<NormalizeFrame>(static_cast<std::size_t>(capacity), 0);
    if (grown == nullptr) return false;
    std::memcpy(grown, frames_, sizeof(NormalizeFrame) * static_cast<std::size_t>(top_));
    if (frames_ != inline_) FreeCoreMemory(frames_);
    frames_ = grown;
    capacity_ = capacity;
    return true;
  }

  NormalizeFrame inline_[kInlineFrames];
  NormalizeFrame* frames_ = inline_;
  std::int32_t capacity_ = kInlineFrames;
  std::int32_t top_ = 0;
};

}  // namespace

MarkupNode* MarkupNormalize(MarkupNode* node, const TextStyle* style) {
  TextStyle inherited;
  if (style != nullptr) {
    inherited = *style;
  } else {
    TextStyleInit(&inherited, 0);
  }
  Normalizer normalizer;
  return normalizer.Run(node, &inherited);
}
