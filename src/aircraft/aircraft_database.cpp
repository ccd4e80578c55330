#include "aircraft/aircraft_database.h"

namespace vorn {

void gf_readDbase() {
    // Until the database loader exists the tables stay empty: every type is
    // unknown and no registration code hits.
}

}  // namespace vorn
