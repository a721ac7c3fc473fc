#pragma once

// Sets the program up before its first window: its name, Qt's Chinese texts,
// the Chinese locale (whatever the system's is) and the Chinese font.
void SetUpApplication();
