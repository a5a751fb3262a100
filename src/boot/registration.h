#pragma once
// Registers every component type the host's scene files may name.
void RegisterHostComponents();
