#pragma once
// Registers every component type the host's scene files may name.
void RegisterHostComponents();

// Adds the binding tables of the layers above the script host (boot's and loading's members, as
// game scripts call them) to the host API; a script domain started afterwards registers them.
// Adding them again changes nothing.
void RegisterHostApiTables();
