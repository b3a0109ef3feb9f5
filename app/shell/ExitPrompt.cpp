#include "app/shell/ExitPrompt.h"

namespace shell {

namespace {

// The caret skin is a plain dark bar: stretched, it dims the screen and
// draws the box's frame.
constexpr char16_t kPlain[] = u"EditBarKaretka";
// Dark blue at 75 of 255.
constexpr uint32_t kDimTint = 0x4B000096u;

constexpr int32_t kBoxWidth = 136;
constexpr int32_t kBoxHeight = 200;

void AddBar(IMDialogBase* parent, const RECT& r, int32_t layer, uint32_t colour) {
  Picture* bar = parent->CreatePicture(r.left, r.top, kPlain, layer, colour);
  bar->SetRect(r);
}

}  // namespace

ExitPromptParts BuildExitPrompt(IMDialogBase* window) {
  ExitPromptParts parts;
  parts.prompt = CreateDialog(window, 0, 0, 800, 600, kExitPromptLayer);
  AddBar(parts.prompt, RECT{0, 0, 800, 600}, 0, kDimTint);

  IMDialogBase* box = CreateDialog(parts.prompt, (800 - kBoxWidth) / 2, (600 - kBoxHeight) / 2,
                                   kBoxWidth, kBoxHeight, 1);
  // The background squeezed to the box's width: its middle rows show.
  Picture* background = box->CreatePicture(0, 0, u"DefaultBackGround", 0);
  background->SetRect(RECT{0, -100, kBoxWidth, 300});

  parts.retry = AddSkinButton(box, 10, 20, u"RetryButton");
  parts.close = AddSkinButton(box, 10, 80, u"CloseButton");
  parts.cancel = AddSkinButton(box, 10, 140, u"CancelButton");

  AddBar(box, RECT{0, 0, 1, kBoxHeight}, 0, 0xFFFFFFFFu);
  AddBar(box, RECT{0, 0, kBoxWidth, 1}, 0, 0xFFFFFFFFu);
  AddBar(box, RECT{kBoxWidth - 1, 0, kBoxWidth, kBoxHeight}, 0, 0xFFFFFFFFu);
  AddBar(box, RECT{0, kBoxHeight - 1, kBoxWidth, kBoxHeight}, 0, 0xFFFFFFFFu);
  return parts;
}

}  // namespace shell
