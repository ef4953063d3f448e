#pragma once

#include <QString>

// The company commands that need every other screen closed first.
enum class CompanyCommand { Select, New, Delete };

// True when the main window is the only open screen; otherwise shows the
// command's refusal and returns false.
bool CompanyCommandAllowed(CompanyCommand command);
