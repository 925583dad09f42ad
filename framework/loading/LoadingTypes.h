#pragma once

namespace Game::Gadget {

// Makes the loading view's and the dialog's components known by name to template files.
void RegisterLoadingTypes();

}  // namespace Game::Gadget
