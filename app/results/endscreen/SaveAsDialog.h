#pragma once
// IMSaveAsDialog, the small dialog of the end screen that writes the
// statistics workbook to a file the user names: one edit field, filled
// with the statistics file's path, a Save As button and a Close button,
// inside a one-pixel black frame. It is not modal; the end screen behind
// it stays live.
//
// The dialog itself only holds the path. OpenSaveAsDialog wires its Save
// As button to the shell's save, then to closing the dialog.

#include <boost/function.hpp>

#include <array>
#include <string>

#include "engine/gui/Button.h"
#include "engine/gui/DialogBase.h"
#include "engine/gui/EditBar.h"
#include "engine/gui/StaticPicture.h"
#include "engine/render/StateView.h"
#include "engine/render/TextureView.h"

class StatisticsWorkbook;

class IMSaveAsDialog : public IMDialogBase {
 public:
  // Where the dialog stands in its full-screen parent.
  static constexpr RECT kRect{220, 225, 580, 375};

  // Builds the dialog in layer 0 of `parent`, the screen it belongs to
  // (created after the screen's own controls, so it lies above them); it
  // closes with that screen. Its Close button closes it; whenever it gains
  // the focus, the path field takes it.
  explicit IMSaveAsDialog(IMDialogBase* parent);
  ~IMSaveAsDialog() override;

  // Shows `path` in the field with the caret after its last character and
  // the end of the path in view.
  void SetPath(const std::u16string& path);
  // The field's text as it stands: empty when the user cleared it.
  std::u16string GetPath() const;

  IMStaticPictureBase<IMTextureView>* background = nullptr;
  IMButtonBase<IMStateView>* saveAsButton = nullptr;
  IMButtonBase<IMStateView>* closeButton = nullptr;
  IMEditBar* pathEdit = nullptr;
  // Left, top, bottom, right.
  std::array<IMStaticPictureBase<IMTextureView>*, 4> frameLines{};

 private:
  long FocusPathEdit(const IMEvent&);
};

namespace results {

// Writes the workbook to the path the user typed; false when it was not
// written. The shell's SaveStatisticsAs.
using SaveStatisticsAsFn = boost::function<bool(const std::u16string& path)>;

// The end screen's Save As: without a workbook nothing, and null.
// Otherwise opens the dialog in `screen` (the end screen, which owns it)
// with the workbook's own path in the field and the focus on it; its Save
// As button calls `saveAs` with the field's text and then closes the
// dialog, whether or not the file could be written (the workbook keeps its
// rows in memory either way, and its own file is still written at the
// end).
IMSaveAsDialog* OpenSaveAsDialog(IMDialogBase* screen, const StatisticsWorkbook* workbook,
                                 const SaveStatisticsAsFn& saveAs);

}  // namespace results
