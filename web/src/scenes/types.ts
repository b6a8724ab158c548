// Shapes shared by the scene catalogue, the frame loop and the scenes.

export type Rgb = readonly [number, number, number];

export interface Palette {
  id: string;
  /** Colours as red, green, blue fractions. */
  colors: readonly Rgb[];
  /** A fixed hour of day (0 to 24); absent: follow the local time. */
  hour?: number;
}

export interface SceneOptions {
  palette: Palette;
  hour12: boolean;
  seconds: boolean;
  message: string;
}

export interface SceneFrame {
  /** Scene time in seconds. */
  time: number;
  now: Date;
  width: number;
  height: number;
  still: boolean;
}

export interface SceneInstance {
  draw(frame: SceneFrame): void;
  dispose?(): void;
}

export type SceneGroup = "scenery" | "motion" | "clock" | "fun";

export interface SceneDefinition {
  id: string;
  group: SceneGroup;
  fps: number;
  maxScale: number;
  posterTime: number;
  showsTime?: boolean;
  isClock?: boolean;
  palettes: readonly Palette[];
  start(canvas: HTMLCanvasElement, options: SceneOptions): SceneInstance | null;
}
