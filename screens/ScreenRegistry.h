#pragma once
// Registers the program's screens with ScreenFactory. The entry point calls
// it once before building the main window; tests of the main window leave it
// out and register their own stand-in screens.
void registerBuiltinScreens();
