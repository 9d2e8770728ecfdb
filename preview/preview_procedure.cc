// SPDX-License-Identifier: Apache-2.0
// The procedure "preview" (velmor-headless, velmor-designer): the print
// preview of a stored design, as the designer shows it, for pictures and
// checks from the command line.
//
//   preview STORE-DIR DESIGN [DATA-FILE]
//
// DESIGN is a design number. The working directory is STORE-DIR while the
// procedure runs and is restored afterwards.
#include <cstdlib>
#include <filesystem>

#include "platform/ui/procedures.h"
#include "platform/ui/toolkit.h"
#include "preview/preview.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/catalogue.h"
#include "support/checked_open.h"

namespace velmor::preview {
namespace {

void Emit(const std::string& text) {
  ui::MessageRequest message;
  message.text = text;
  message.caption = "preview";
  ui::ShowMessage(message);
}

void RunPreviewProcedure(const std::vector<std::string>& args) {
  if (args.size() < 2) return Emit("preview: usage: preview STORE-DIR DESIGN [DATA-FILE]");
  support::FillCatalogue();
  std::error_code error;
  const std::filesystem::path previous = std::filesystem::current_path(error);
  PreviewRequest request;
  if (args.size() > 2) request.dataFile = std::filesystem::absolute(args[2], error).string();
  request.dataDir = previous.string();
  std::filesystem::current_path(args[0], error);
  if (error) return Emit("preview: cannot enter " + args[0] + ": " + error.message());
  auto& tables = store::Store();
  support::Acquire(tables.layouts);
  support::Acquire(tables.contents);
  tables.layouts.Clear();
  tables.layouts.RECORD().SetDESIGNNUMBER(std::atoi(args[1].c_str()));
  if (tables.layouts.Get(store::Layouts::DesignNumberKey) != 0) {
    Emit("preview: no design " + args[1] + " in " + args[0]);
  } else {
    request.typeNumber = tables.layouts.RECORD().TYPENUMBER();
    request.designNumber = tables.layouts.RECORD().DESIGNNUMBER();
    request.designName = tables.layouts.RECORD().DESIGNNAME();
    store::ReadDesign(tables.contents, request.designNumber, request.records);
    RunPreviewWindow(request);
  }
  support::Release(tables.contents);
  support::Release(tables.layouts);
  std::filesystem::current_path(previous, error);
}

VELMOR_UI_PROCEDURE("preview", RunPreviewProcedure);

}  // namespace
}  // namespace velmor::preview
