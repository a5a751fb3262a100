#include "ui/back_key.h"

void BackKey::Press() { onPressed.Invoke(); }
