// A source that climbs out of its folder to a back end's header: the layering test
// must name it.
#include "../../pc/term/video_state.h"
