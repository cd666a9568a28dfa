// The twelve picture kinds, numbered in the order of the dialog's kind boxes.
#pragma once

enum PictureKind {
    Crest = 0,
    Boy,
    Seven,
    Bar,
    Bell,
    Cherry,
    Watermelon,
    Replay,
    Dragon,
    Beast,
    Ghost,
    Chance,
    pictureKindCount
};
