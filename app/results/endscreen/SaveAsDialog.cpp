#include "app/results/endscreen/SaveAsDialog.h"

#include <boost/bind/bind.hpp>

#include "app/results/endscreen/DialogFrame.h"
#include "app/results/workbook/StatisticsWorkbook.h"

IMSaveAsDialog::IMSaveAsDialog(IMDialogBase* parent) : IMDialogBase(parent, kRect, 0) {
  background = results::AddDialogBackground(this);
  frameLines = results::AddDialogFrame(this);

  pathEdit = new IMEditBar(this);
  pathEdit->SetRect(RECT{30, 28, 330, 48});
  // The keyboard always goes to the one field, however the dialog got the
  // focus (opened, or clicked after a click on the end screen behind it).
  ConnectFocusGained(boost::bind(&IMSaveAsDialog::FocusPathEdit, this, boost::placeholders::_1));

  saveAsButton = results::AddDialogButton(this, 30, 79, u"SaveAsButton");
  closeButton = results::AddDialogButton(this, 221, 79, u"CloseButton");
  closeButton->ConnectClicked(boost::bind(&IMControl::Close, this));
}

IMSaveAsDialog::~IMSaveAsDialog() = default;

void IMSaveAsDialog::SetPath(const std::u16string& path) { pathEdit->SetText(path); }

std::u16string IMSaveAsDialog::GetPath() const { return pathEdit->GetText(); }

long IMSaveAsDialog::FocusPathEdit(const IMEvent&) {
  pathEdit->SetFocus(true);
  return 0;
}

namespace results {

IMSaveAsDialog* OpenSaveAsDialog(IMDialogBase* screen, const StatisticsWorkbook* workbook,
                                 const SaveStatisticsAsFn& saveAs) {
  if (!workbook) return nullptr;
  auto* dialog = new IMSaveAsDialog(screen);
  dialog->SetPath(workbook->GetPath());
  dialog->SetFocus(true);
  // The path is read when the button is pressed, before the dialog goes.
  dialog->saveAsButton->ConnectClicked([dialog, saveAs](const IMMouseEvent&) {
    if (saveAs) saveAs(dialog->GetPath());
    return 0L;
  });
  dialog->saveAsButton->ConnectClicked(boost::bind(&IMControl::Close, dialog));
  return dialog;
}

}  // namespace results
