import { fragment } from "./common";

// Snowy peaks under an aurora, mirrored in a lake.
export const MOUNTAINS = fragment(`
const float SHORE = 0.27;

float ridged(vec2 p) {
  float v = 0.0;
  float a = 0.5;
  for (int i = 0; i < 6; i++) {
    float n = 1.0 - abs(noise(p) * 2.0 - 1.0);
    v += a * n * n;
    p = p * 2.03 + vec2(1.7, 9.2);
    a *= 0.5;
  }
  return v;
}

float crest(float x, float k, float scale) {
  return SHORE + scale * (0.25 + ridged(vec2(x * (1.3 + 0.8 * k) + 13.0 * k, 3.0 * k)));
}

vec3 sky(vec2 p) {
  float h = clamp((p.y - SHORE) / (1.0 - SHORE), 0.0, 1.0);
  vec3 col = mix(u_c[1], u_c[0], pow(h, 0.6));
  for (int layer = 0; layer < 2; layer++) {
    float cells = layer == 0 ? 70.0 : 140.0;
    vec2 id = floor(p * cells);
    float s = hash(id + float(layer) * 31.0);
    if (s > 0.965) {
      vec2 f = fract(p * cells) - 0.5;
      float twinkle = 0.6 + 0.4 * sin(u_time * (1.5 + 3.0 * s) + s * 40.0);
      col += vec3(smoothstep(0.2, 0.0, length(f)) * twinkle * h * (layer == 0 ? 0.9 : 0.5));
    }
  }
  for (int i = 0; i < 3; i++) {
    float fi = float(i);
    float base = 0.66 + 0.06 * fi + 0.05 * sin(p.x * 1.7 + fi * 2.3 + u_time * 0.05) + 0.03 * sin(p.x * 4.1 - u_time * 0.08 + fi);
    float dy = p.y - base;
    if (dy > 0.0) {
      float rays = pow(0.5 + 0.5 * noise(vec2(p.x * 38.0 + fi * 10.0 + u_time * 0.05, u_time * 0.12)), 2.0);
      float glow = exp(-dy * (5.0 + 2.0 * fi)) * smoothstep(0.0, 0.015, dy);
      vec3 tone = mix(u_c[2], u_c[3], clamp(dy * 3.5, 0.0, 1.0));
      col += tone * glow * (0.25 + 0.75 * rays) * 0.5 * (1.0 - 0.25 * fi);
    }
  }
  return col;
}

vec3 land(vec2 p) {
  vec3 col = sky(p);
  for (int i = 0; i < 3; i++) {
    float k = float(i);
    float scale = i == 0 ? 0.34 : (i == 1 ? 0.24 : 0.14);
    float top = crest(p.x, k, scale);
    if (p.y < top) {
      float slope = (crest(p.x + 0.003, k, scale) - crest(p.x - 0.003, k, scale)) / 0.006;
      float lit = smoothstep(-0.6, 0.6, -slope);
      float folds = noise(vec2(p.x * 34.0 + slope * 2.0, p.y * 7.0 + k * 5.0));
      float shade = clamp(0.35 + 0.45 * lit + 0.3 * (folds - 0.5), 0.0, 1.0);
      vec3 rock = mix(u_c[4], u_c[1], 0.35 + 0.4 * shade);
      float snowLine = SHORE + scale * (0.75 + 0.18 * noise(vec2(p.x * 18.0, k))) ;
      float snow = smoothstep(snowLine - 0.01, snowLine + 0.01, p.y + 0.02 * folds);
      vec3 ground = mix(rock, u_c[5] * (0.55 + 0.45 * shade), snow);
      float haze = 0.55 - 0.25 * k;
      col = mix(ground, mix(u_c[1], col, 0.3), haze * 0.6);
      col *= 0.8 + 0.2 * k;
    }
  }
  for (int row = 0; row < 2; row++) {
    float r = float(row);
    float cell = p.x * (70.0 + 30.0 * r) + 7.0 * r;
    float id = floor(cell);
    float fx = fract(cell) - 0.5;
    float tall = (0.018 + 0.025 * hash(vec2(id, r))) * (1.0 - 0.3 * r);
    float y = p.y - SHORE + 0.002 * r;
    if (y > 0.0 && y < tall * (1.0 - abs(fx) * 2.0) && hash(vec2(id, r + 5.0)) > 0.25) col = u_c[4] * (0.45 - 0.15 * r);
  }
  return col;
}

void main() {
  vec2 p = gl_FragCoord.xy / u_resolution.y;
  vec3 col;
  if (p.y >= SHORE) {
    col = land(p);
  } else {
    float depth = SHORE - p.y;
    vec2 q = vec2(p.x + 0.006 * (0.2 + depth * 6.0) * sin(p.y * 150.0 + u_time * 1.4 + noise(p * 40.0) * 3.0), SHORE + depth);
    col = land(q) * 0.55 + u_c[1] * 0.12;
    col *= 1.0 - depth * 1.2;
  }
  fragColor = vec4(dither(col), 1.0);
}
`);
