#include "screens/ScreenRegistry.h"

#include "screens/ScreenFactory.h"

// One line per screen, under its side button's key, e.g.
//     ScreenFactory::registerScreen("badge", [](window &w) -> QMainWindow * { return new BADGE(...); });
void registerBuiltinScreens() {}
