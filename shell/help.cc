// SPDX-License-Identifier: Apache-2.0
#include "shell/help.h"

#include "support/catalogue.h"

namespace velmor::shell {
namespace {

// Help topic key -> heading of its section in the user guide.
struct TopicSection {
  const char* key;
  const char* heading;
};

constexpr TopicSection kTopicSections[] = {
    {"HelpReportDesigner", "Report Designer"}, {"HelpReportProperties", "Report Properties"},
    {"HelpBandProperties", "Band Properties"}, {"HelpControlProperties", "Control Properties"},
    {"HelpSelectBand", "Select band"},         {"HelpNewReport", "New Report"},
    {"HelpExport", "Export layout"},           {"HelpImport", "Import layout"},
    {"HelpPrintPreview", "Print preview"}, {"HelpVersions", "Saved versions"},     {"SODOpenCaption", "Open and save"},
    {"SODSaveCaption", "Open and save"},
};

}  // namespace

ui::HelpDocument DesignerHelp() {
  const support::Catalogue& texts = support::Texts();
  ui::HelpDocument document;
  document.markdown = UserGuideMarkdown();
  // The topic is the catalogue's text, not the key, while the heading is fixed; two keys with the
  // same text would share one entry, and the later row would win.
  for (const TopicSection& entry : kTopicSections) document.topics[texts.Text(entry.key)] = entry.heading;
  document.usingHelpHeading = "Using help";
  document.caption = texts.Text("HelpWindowCaption");
  document.findLabel = texts.Text("HelpWindowFind");
  return document;
}

}  // namespace velmor::shell
