#pragma once
// Registers the UI helper components for scene files.
void RegisterUiHelperComponents();
