#include "model/config_store.h"

namespace tarnix {

ConfigStore::ConfigStore() : config_(FreshConfig()) {}

}  // namespace tarnix
