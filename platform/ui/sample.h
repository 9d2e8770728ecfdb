// SPDX-License-Identifier: Apache-2.0
// The sample window: one control of every kind the toolkit offers, with a
// small event loop that reports what the user did in the status bar. It is
// registered as procedure "sample" and serves to compare the back ends
// (screenshots of the Qt one, traces of the headless one).
#pragma once

#include "platform/ui/toolkit.h"

namespace velmor::ui {

// Control numbers of the sample window, for scripts and tests.
enum SampleControl : int {
  kSampleMenubar = 1,
  kSampleMenuFile,
  kSampleItemColour,
  kSampleItemFont,
  kSampleItemOpen,
  kSampleItemSave,
  kSampleSeparator,
  kSampleItemExit,
  kSampleMenuHelp,
  kSampleItemHelp,
  kSampleToolbar = 20,
  kSampleToolOpen,
  kSampleToolSeparator,
  kSampleToolPrompt,
  kSampleToolSpin,
  kSampleSheet = 30,
  kSampleTabInput,
  kSampleTabShapes,
  kSampleGroup = 40,
  kSampleNamePrompt,
  kSampleName,
  kSampleCountPrompt,
  kSampleCount,
  kSampleCheck,
  kSampleOption,
  kSampleRadioSmall,
  kSampleRadioLarge,
  kSampleDropList,
  kSampleList,
  kSampleText,
  kSampleBox = 60,
  kSampleLine,
  kSampleRegion,
  kSampleImage,
  kSampleString,
  kSampleProgress,
  kSampleHandle,
  kSampleOk = 80,
  kSampleCancel,
  kSampleAsk,
};

WindowDef SampleWindowDef();
// Runs the sample window until it closes.
void RunSampleWindow();

}  // namespace velmor::ui
