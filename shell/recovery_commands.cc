// SPDX-License-Identifier: Apache-2.0
// The designer's side of recovery: the recovery file follows the open
// design, and at the start the designs that a designer which is gone left
// unsaved are offered back.
#include <ctime>
#include <string>
#include <vector>

#include "shell/designer.h"
#include "shell/main_window.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/catalogue.h"

namespace velmor::shell {
namespace {

std::string Text(const char* key) { return support::Texts().Text(key); }

std::string LocalTime(int64_t seconds) {
  std::time_t time = std::time_t(seconds);
  std::tm local{};
  localtime_r(&time, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

void Tell(const std::string& text, const std::string& caption) {
  ui::MessageRequest message;
  message.text = text;
  message.caption = caption;
  message.icon = ui::Icon::kExclamation;
  ui::ShowMessage(message);
}

// Whether the stored design is still what the file's design was loaded as:
// 1 yes, 0 someone saved it since, -1 it has no row any more.
int StoredState(const RecoveryFile& file) {
  auto& layouts = store::Store().layouts;
  layouts.Clear();
  layouts.RECORD().SetDESIGNNUMBER(file.design);
  if (layouts.Get(store::Layouts::DesignNumberKey) != 0) return -1;
  std::vector<store::ContentRecord> stored;
  store::ReadDesign(store::Store().contents, file.design, stored);
  return store::DesignDigest(stored) == file.storedDigest ? 1 : 0;
}

}  // namespace

void Designer::NoteForRecovery() {
  RecoveryKeeper::Design design;
  design.design = currentDesign_;
  design.type = currentType_;
  if (loaded_) {
    design.typeName = store::R_Types().RECORD().TYPENAME();
    design.designName = currentDesign_ != 0 ? store::R_Design().RECORD().DESIGNNAME() : "";
    design.storedDesign = canvas_.StoredDesign();
    design.storedDigest = canvas_.StoredDigest();
  }
  recovery_.Note(loaded_ && canvas_.IsChanged(), loaded_ ? canvas_.LatestRecords() : nullptr, design);
}

bool Designer::OfferRecovery() {
  const std::string store = StoreIdentity();
  recovery_.Start(store);
  for (const LeftRecovery& left : LeftRecoveries(store)) {
    if (!left.file) {
      const std::string aside = SetAside(left.path);
      Tell(Text("MsgRecoverySetAside") + "|" + left.problem + ".|" + (aside.empty() ? left.path : aside),
           Text("MsgRecoverySetAsideCaption"));
      continue;
    }
    const RecoveryFile& file = *left.file;
    const std::string name = file.design != 0 ? file.designName : Text("WinCaptionRDesignerNew");
    std::string text = Text("MsgRecoveryFound") + "|\"" + name + "\" (" + file.typeName + ")|" +
                       Text("MsgRecoveryChanged") + " " + LocalTime(file.changedAt) + "||";
    if (file.design != 0) {
      const int state = StoredState(file);
      if (state == 0) text += Text("MsgRecoverySavedSince") + "||";
      if (state < 0) text += Text("MsgRecoveryDeletedSince") + "||";
    }
    text += Text("MsgRecoveryChoices");
    ui::MessageRequest question;
    question.text = text;
    question.caption = Text("MsgRecoveryCaption");
    question.icon = ui::Icon::kQuestion;
    question.buttons = ui::Buttons::kYesNoCancel;
    question.defaultButton = ui::kButtonYes;  // it writes nothing until the user saves
    question.buttonTexts = {Text("MsgRecoveryRecover"), Text("MsgRecoveryDiscard"), Text("MsgRecoveryLater")};
    const int answer = ui::ShowMessage(question);
    if (answer == ui::kButtonNo) {
      std::remove(left.path.c_str());
    } else if (answer == ui::kButtonYes && Recover(file)) {
      // This designer keeps the changes from here; the other's file goes once
      // this one holds them.
      NoteForRecovery();
      if (!recovery_.LastError().empty()) return true;
      std::remove(left.path.c_str());
      return true;
    }
  }
  return false;
}

bool Designer::Recover(const RecoveryFile& file) {
  auto& lTypes = store::Store().lTypes;
  lTypes.Clear();
  lTypes.RECORD().SetTYPENUMBER(file.type);
  if (lTypes.Get(store::LTypes::TypeNumberKey) != 0) {
    Tell(Text("MsgRecoveryNoType") + " " + file.typeName, Text("MsgRecoveryCaption"));
    return false;
  }
  // A design deleted since comes back as a new one, to be saved under a name.
  const bool stored = file.design != 0 && StoredState(file) >= 0;
  currentType_ = file.type;
  currentDesign_ = stored ? file.design : 0;
  if (stored) {
    auto& layouts = store::Store().layouts;
    layouts.Clear();
    layouts.RECORD().SetDESIGNNUMBER(file.design);
    layouts.Get(store::Layouts::DesignNumberKey);
  } else {
    store::R_Design().Clear();
  }
  StartDesign();
  canvas_.LoadRecovered(file.records, currentDesign_, stored ? file.storedDigest : 0);
  SetTitle(stored ? store::R_Design().RECORD().DESIGNNAME() : Text("WinCaptionRDesignerNew"));
  FinishNewOpen();
  return true;
}

}  // namespace velmor::shell
