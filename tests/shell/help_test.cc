// SPDX-License-Identifier: Apache-2.0
// The built-in user guide and the sections the help topics open.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "shell/help.h"
#include "tests/common/scratch_test.h"

namespace velmor::shell {
namespace {

// Gives each test its own fixture instance, shared helpers coming from ScratchTest.
class HelpTest : public test_support::ScratchTest {};

// Returns the text after the hashes of Markdown heading lines of any level. "## Find" gives
// "Find"; a heading that occurs twice is kept once, so the set can prove presence but not
// uniqueness.
std::set<std::string> Headings(const std::string& markdown) {
  std::set<std::string> headings;
  std::istringstream lines(markdown);
  for (std::string line; std::getline(lines, line);) {
    // The index of the first character that is no hash: 0 for ordinary text, npos for an empty
    // line or one made of hashes alone. npos has to be ruled out before line[hashes] is read.
    const size_t hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ') continue;
    headings.insert(line.substr(hashes + 1));
  }
  return headings;
}

TEST_F(HelpTest, TheGuideIsBuiltInAsItStandsInTheDocs) {
  // Binary mode keeps line endings as they are on disk, since the comparison is byte for byte.
  std::ifstream file(VELMOR_SOURCE_DIR "/docs/user-guide.md", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  ASSERT_FALSE(text.str().empty());
  EXPECT_EQ(std::string(UserGuideMarkdown()), text.str());
}

// A renamed heading in the guide would leave a dialog's Help button at the
// guide's beginning.
TEST_F(HelpTest, EveryHelpTopicOpensASectionOfTheGuide) {
  {
    std::ofstream ini("velmors.ini");
    ini << "[ReportDesigner]\nHelpBandProperties=Eigenschaften des Bandes\n";
  }
  const ui::HelpDocument help = DesignerHelp();
  const std::set<std::string> headings = Headings(help.markdown);
  EXPECT_EQ(help.topics.size(), 12u);
  for (const auto& [topic, heading] : help.topics) {
    EXPECT_TRUE(headings.count(heading)) << topic << " -> " << heading;
  }
  EXPECT_EQ(help.topics.count("Eigenschaften des Bandes"), 1u);
  EXPECT_EQ(help.topics.at("Report Designer"), "Report Designer");
  EXPECT_TRUE(headings.count(help.usingHelpHeading));
  EXPECT_EQ(help.caption, "Velmor help");
  EXPECT_EQ(help.findLabel, "Find");
}

}  // namespace
}  // namespace velmor::shell
