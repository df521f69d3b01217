// Shape copies and axis edits.
#include "module/entry.hpp"

PENDRIX_ENTRY(54, (IN(i32, accshape), I(n), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(55, (IN(i32, accshape), I(axis), I(nd), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(66, (I(n), IN(i32, coneshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(67, (I(axis), I(nd), IN(i32, coneshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(68, (I(axis), IN(i32, coneshape), I(nd), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(84, (I(n), IN(i32, coneshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(85, (I(axis), I(nd), IN(i32, coneshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(86, (I(axis), IN(i32, coneshape), I(nd), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(91, (IN(i32, accshape), I(n), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(92, (IN(i32, accshape), I(axis), I(nd), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(143, (I(n), IN(i32, rshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(144, (I(axis), IN(i32, rshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(147, (I(n), IN(i32, rshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(148, (I(axis), I(end), IN(i32, rshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(149, (I(axis), IN(i32, rshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(199, (I(n), IN(i32, realshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(206, (I(n), IN(i32, rshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(207, (I(start), I(stop), IN(i32, rshape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(219, (IN(i32, sh), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(220, (I(nd), IN(i32, sh), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(223, (I(n), IN(i32, rshape), IN(i32, shape0)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(224, (I(start), I(stop), IN(i32, rshape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(268, (IN(i32, r), IN(i32, set1)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(269, (IN(i32, r), IN(i32, set1), IN(i32, set2)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(284, (I(n), IN(i32, rshape), IN(i32, shapei)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(347, (I(n), IN(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(368, (I(n), IN(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(374, (I(n), IN(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(384, (I(n), IN(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(404, (IN(i32, dperm), I(n), IN(i32, ri32), I(rshape_base), I(shape_base), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(413, (I(n), IN(i32, shape), IN(i32, shape_)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(421, (I(n), IN(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(430, (I(n), IN(i32, resshape), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(488, (IN(i32, ri32), I(n), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(490, (IN(i32, ri32), I(n), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(494, (IN(i32, ri32), I(n), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(517, (I(n), IN(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(518, (I(axis), I(nd), IN(i32, ri32), I(rshape_base), I(shape_base), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(522, (I(n), IN(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(523, (I(axis), I(nd), IN(i32, ri32), I(rshape_base), I(shape_base), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(525, (I(n), IN(i32, r), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(526, (I(axis), IN(i32, r), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(537, (I(n), IN(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(552, (I(n), IN(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(555, (I(n), IN(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(572, (IN(i32, s), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(573, (I(nd), IN(i32, s), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(581, (I(n), IN(i32, sh), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(582, (I(stop), I(start), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(583, (I(n), IN(i32, sh), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(584, (I(stop), I(start), IN(i32, shape)),
              (),
              NOT_BUILT);

