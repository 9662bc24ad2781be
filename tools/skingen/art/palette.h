// The skin's colours: graphite surfaces, one warm accent for hover, press and selection (it
// matches the orange the program uses for hovered button text), and quiet greys for text.
#pragma once

#include <QColor>

namespace tarnix::skingen::palette {

inline const QColor kWindow{17, 19, 24};
inline const QColor kWindowEdge{44, 48, 57};
inline const QColor kTitleBar{22, 25, 31};
inline const QColor kHairline{36, 40, 48};
inline const QColor kPanel{23, 26, 32};
inline const QColor kPanelEdge{38, 42, 51};
inline const QColor kCase{12, 13, 17};
inline const QColor kCaseEdge{40, 44, 53};
inline const QColor kPlate{8, 9, 12};

inline const QColor kAccent{255, 138, 31};
inline const QColor kAccentDeep{196, 92, 8};
inline const QColor kAccentShade{58, 36, 18};

inline const QColor kText{226, 230, 238};
inline const QColor kTextDim{139, 147, 161};
inline const QColor kTextFaint{88, 95, 108};

inline const QColor kButton{37, 42, 50};
inline const QColor kButtonEdge{52, 58, 69};
inline const QColor kButtonOver{45, 51, 61};
inline const QColor kButtonDown{26, 29, 35};
inline const QColor kButtonOff{28, 31, 37};
inline const QColor kButtonOffEdge{38, 42, 49};

inline const QColor kCapSkirt{30, 33, 40};
inline const QColor kCapTop{46, 51, 61};
inline const QColor kCapTopLow{40, 44, 53};
inline const QColor kCapOver{58, 64, 76};
inline const QColor kCapDown{33, 37, 45};
inline const QColor kLegend{205, 210, 220};

inline const QColor kDanger{214, 64, 56};

}  // namespace tarnix::skingen::palette
