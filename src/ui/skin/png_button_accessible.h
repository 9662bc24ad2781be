// What assistive technologies (screen readers, through the accessibility bus) learn of a skin
// button: a push button whose name is its accessible name when one was given, else its text, else
// its tooltip (an icon button's tooltip says what it does; a key button's says the key and its
// assignment), and which can be pressed.
#pragma once

namespace tarnix {

// Makes the accessibility framework describe every skin button as above. Called by each skin
// button as it is made; the first call installs it and the rest do nothing.
void InstallPngButtonAccessibility();

}  // namespace tarnix
