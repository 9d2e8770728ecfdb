// SPDX-License-Identifier: Apache-2.0
// Named procedures that velmor-headless (and other drivers) can run.
//
// A library registers each window procedure that makes sense on its own
// (a dialog, the designer) once, from its own .cc file, with
//   VELMOR_UI_PROCEDURE("SELECTBAND", [](const std::vector<std::string>& args) { ... });
// Registration happens during static initialisation, so the registry lives
// outside the library context and survives Context::Reset(). A program that
// links the libraries statically must link them whole for the registrars to
// run. Names are matched case-insensitively; a later registration of a name
// replaces the earlier one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::ui {

using Procedure = std::function<void(const std::vector<std::string>& args)>;

void RegisterProcedure(std::string name, Procedure procedure);
// nullptr when no procedure has the name.
const Procedure* FindProcedure(std::string_view name);
// Registered names, sorted, as registered.
std::vector<std::string> ProcedureNames();

struct ProcedureRegistrar {
  ProcedureRegistrar(std::string name, Procedure procedure) {
    RegisterProcedure(std::move(name), std::move(procedure));
  }
};

}  // namespace velmor::ui

#define VELMOR_UI_CONCAT_INNER(a, b) a##b
#define VELMOR_UI_CONCAT(a, b) VELMOR_UI_CONCAT_INNER(a, b)
#define VELMOR_UI_PROCEDURE(name, ...)                                                          \
  static const ::velmor::ui::ProcedureRegistrar VELMOR_UI_CONCAT(velmorUiProcedure_, __LINE__)( \
      name, __VA_ARGS__)
