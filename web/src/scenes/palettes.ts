// The colour palettes of every scene, the first of each list being the default.
import { hexToRgb } from "./helpers";
import type { Palette } from "./types";

function palette(id: string, colors: string, hour?: number): Palette {
  const list = colors.split(" ").map(hexToRgb);
  return hour === undefined ? { id, colors: list } : { id, colors: list, hour };
}

export const PALETTES: Record<string, readonly Palette[]> = {
  scene_mountains: [
    palette("green", "#040a1f #12304f #3df5a0 #7a4dff #0c1830 #b9d6ee"),
    palette("violet", "#0a0722 #34265e #e05cff #4f7dff #120f2c #c9c2ee"),
    palette("blue", "#030b22 #124163 #35c9ff #3557ff #081a33 #b5dcf2"),
    palette("rose", "#150a26 #5a3154 #ff7a92 #ffb14d #1c1230 #f0cfda"),
  ],
  scene_rain: [
    palette("amber", "#070b16 #1a2438 #ffab4a #ff5a4f #5fb7e8 #b8cbe8"),
    palette("neon", "#0b0618 #2a1644 #ff4fb4 #38d9ff #8a63ff #cfc0f0"),
    palette("green", "#04100f #12322e #58e6a9 #f5c95c #3fa9c9 #b8e0d6"),
  ],
  scene_sea: [
    palette("now", "#1b2852 #f08458"),
    palette("dawn", "#3a5384 #f5a27a", 6.6),
    palette("day", "#1f66c2 #a6d6f0", 10.5),
    palette("dusk", "#22215c #fa753d", 17.9),
    palette("night", "#03061a #b8d1ff", 22.3),
  ],
  scene_ink: [
    palette("paper", "#ece5d5 #56616a #1a2025 #c33c2b #b7a98d #1c1c1c"),
    palette("jade", "#e5dcbd #3f8f86 #0f4f66 #cf5230 #b99b5c #2a2a22"),
    palette("night", "#121824 #5d7391 #a3b8d4 #e9dfc0 #27364e #dce6f2"),
  ],
  shader_aurora: [
    palette("green", "#05080f #3d2e9e #0fb885"),
    palette("blue", "#03070f #1f3fae #22b8e8"),
    palette("rose", "#0c0510 #6a249e #f0568c"),
    palette("amber", "#0f0805 #9e3a24 #f2a53c"),
  ],
  scene_black_hole: [
    palette("amber", "#010104 #fff0d2 #ff9838 #b02c0c #27213f"),
    palette("blue", "#010104 #e6f6ff #4fa5ff #1a35b5 #1a2c4c"),
    palette("violet", "#020104 #ffe6fb #d257f2 #5a1cb0 #381b4c"),
  ],
  scene_lava: [
    palette("red", "#1c0a38 #5c1440 #e0283f #ffa63d #fff0c9"),
    palette("blue", "#071335 #123f78 #1d78e0 #4ff0dd #e6fffb"),
    palette("violet", "#1a0a3a #48197a #9a3cf0 #ff7ac4 #ffe9fa"),
    palette("green", "#04211f #0d4a38 #2ba84a #d8f04a #fbffe0"),
  ],
  shader_silk: [
    palette("blue", "#0e182e #1b2c50 #2a4070"),
    palette("red", "#2a0810 #641522 #a5303c"),
    palette("green", "#071d18 #114237 #2c705c"),
    palette("gray", "#131417 #2c2e34 #54575f"),
  ],
  scene_ascii_waves: [
    palette("blue", "#04060f #3557ff #35c9ff #b9f3ff"),
    palette("green", "#030a07 #0f8f5a #58e6a9 #e6ffb0"),
    palette("rose", "#0c0510 #8a3cf0 #ff6fa8 #ffd9a0"),
    palette("amber", "#0c0703 #c2521a #ffab4a #fff0c9"),
    palette("gray", "#07080a #5b6578 #c9d1de #ffffff"),
  ],
  scene_ascii_rain: [
    palette("green", "#020604 #0b3a1c #3df57a #e9ffe9"),
    palette("blue", "#02050c #0f2c5c #4cb8ff #eaf6ff"),
    palette("amber", "#080502 #4a2a08 #ffb347 #fff4dc"),
    palette("violet", "#06030c #33175c #b97bff #f6ecff"),
  ],
  scene_ascii_horizon: [
    palette("neon", "#0a0418 #b9a8ff #ffd166 #ff4fb4 #5a2a9e #38d9ff"),
    palette("amber", "#0a0603 #c9a57a #fff0c9 #ff8a2a #6b3410 #ffb347"),
    palette("green", "#020604 #6fae86 #e9ffe9 #3df57a #0f5a2c #3df57a"),
    palette("blue", "#02050c #8fa8d8 #eaf6ff #4cb8ff #1b3a7a #6f8dff"),
  ],
  scene_ascii_pipes: [
    palette("rainbow", "#05060a #ff6b81 #ffd166 #5fe0a8 #5cd6f2 #8faeff #c58bff"),
    palette("green", "#020604 #3df57a #0f8f5a #c7f464 #7cf5c8"),
    palette("blue", "#02050c #4cb8ff #6f8dff #b3c6ff #5cd6f2"),
    palette("gray", "#07080a #ffffff #c9d1de #8d99ad #5b6578"),
  ],
  shader_cyber_grid: [palette("violet", "#05060d")],
  scene_flip_clock: [
    palette("dark", "#0a0b0e #22242b #f1eee6 #3b3f4a"),
    palette("cream", "#d9cfbd #f7f1e4 #2e2a25 #b39c78"),
    palette("blue", "#0c1a3d #2347a8 #edf1f8 #8faeff"),
    palette("orange", "#2b1209 #e8622c #fff3e2 #8a3413"),
  ],
  scene_particle_clock: [
    palette("blue", "#040714 #4cd7ff #6f8dff #c07bff"),
    palette("amber", "#0f0806 #ffd166 #ff9052 #ff5a6e"),
    palette("green", "#03100d #c7f464 #4fe3a1 #2cb5c9"),
    palette("gray", "#08090b #ffffff #c9d1de #8d99ad"),
  ],
  scene_koi: [
    palette("green", "#0b3d40 #2f8580 #fbf5ea #ef5a2c #20242b #4f9a55"),
    palette("blue", "#0a2450 #2b72ab #fdf8f0 #f2683a #1a2030 #3f8f78"),
    palette("night", "#060a16 #17263f #e6ecf5 #d8553a #0d1119 #24493f"),
  ],
  scene_town: [
    palette("now", "#151742 #ffd27a #ff6b81 #5ce1e6"),
    palette("day", "#4f9fdb #ffd27a #ff6b81 #3aa6c9", 12),
    palette("dusk", "#4b3b7e #ffd27a #ff6b81 #5ce1e6", 18.3),
    palette("night", "#0b1030 #ffd27a #ff5fa8 #5ce1e6", 23),
  ],
  scene_ascii_bonsai: [
    palette("green", "#050807 #a9774a #d2a06a #3fbf5a #b6f08a #c9d1de"),
    palette("rose", "#0b0609 #8a5a4a #c48f7a #ff8fb8 #ffd9e8 #d8c9d0"),
    palette("amber", "#0a0603 #7a5230 #b98550 #ff9a3c #ffd166 #c9b89a"),
    palette("gray", "#07080a #8d99ad #c9d1de #ffffff #dfe5ee #8d99ad"),
  ],
  scene_ascii_globe: [
    palette("blue", "#02040d #8fa8d8 #3f8fe0 #5fe08a #ffffff"),
    palette("green", "#020604 #4f8f66 #1f8f4a #7cf58c #e9ffe9"),
    palette("amber", "#080502 #a8865a #b3661f #ffc247 #fff4dc"),
    palette("gray", "#07080a #6b7588 #5b6578 #dfe5ee #ffffff"),
  ],
  scene_ascii_aquarium: [
    palette("blue", "#04122b #7fc8ff #3fbf7a #c9a86a #ffb347 #ff6f91 #f6f1c7 #5cd6f2 #c58bff"),
    palette("night", "#03050c #5b7bb8 #2c8f6a #6b6f85 #e6ecf5 #8faeff #ff9fd0 #7cf5c8 #ffd166"),
    palette("green", "#02110c #8fe8c0 #58e6a9 #a8a060 #ffd166 #ff8a5c #f2ffe0 #7ad7ff #ffb3d1"),
  ],
  scene_ascii_donut: [
    palette("amber", "#0a0705 #ff8a3c #ffd166 #fff3d6"),
    palette("green", "#030a06 #22c56a #7cf58c #eaffd0"),
    palette("blue", "#04060f #5f7dff #5cd6f2 #e6f6ff"),
    palette("rose", "#0d060b #ff5a8a #ff9fd0 #ffe9f4"),
    palette("gray", "#08090b #8d99ad #dfe5ee #ffffff"),
  ],
  scene_bounce: [
    palette("rainbow", "#07080d #8faeff #ff7a90 #ffd166 #5fe0a8 #c58bff #5cd6f2"),
    palette("blue", "#081230 #8faeff #5cc8f2 #5f7dff #b3c6ff"),
  ],
  scene_message: [
    palette("amber", "#0a0806 #1d1812 #ffc247 #ff6b35"),
    palette("green", "#050a08 #101c17 #7cf58c #2fd6c0"),
    palette("blue", "#05070f #111827 #6fc3ff #8a7bff"),
    palette("rose", "#0d060b #22121c #ff6fa8 #ffb35c"),
  ],
};

/** Every palette id with a label. */
export const PALETTE_IDS = [
  "amber", "blue", "cream", "dark", "dawn", "day", "dusk", "gray", "green", "jade",
  "neon", "night", "now", "orange", "paper", "rainbow", "red", "rose", "violet",
] as const;

export function paletteLabelKey(id: string): string {
  return `app:curtain.palette.${id}`;
}
