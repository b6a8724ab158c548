import { fragment } from "./common";

// An ink-wash landscape: paper, a red sun, mountain ranges in mist, still water and a boat.
export const INK = fragment(`
const float WATER = 0.16;
float aspect;

float ridge(float x, float k) {
  return fbm(vec2(x * (1.6 + 0.5 * k) + k * 17.0, k * 3.3)) ;
}

vec3 paper(vec2 p) {
  float fibre = noise(p * vec2(420.0, 60.0)) * 0.5 + noise(p * vec2(60.0, 380.0)) * 0.5;
  vec3 col = u_c[0] * (0.96 + 0.05 * fibre);
  return mix(col, u_c[4], 0.22 * smoothstep(0.35, 1.0, p.y));
}

vec3 landscape(vec2 p, bool withBoat) {
  vec3 col = paper(p);
  // The sun with a ragged edge.
  vec2 sun = vec2(0.71 * aspect, 0.765);
  float ragged = 0.07 + 0.006 * (noise((p - sun) * 60.0) - 0.5);
  col = mix(col, u_c[3], smoothstep(ragged, ragged - 0.004, length(p - sun)) * 0.9);
  // Five birds crossing every 75 s.
  float cycle = mod(u_time, 75.0) / 75.0;
  for (int i = 0; i < 5; i++) {
    float fi = float(i);
    vec2 bird = vec2(mix(-0.1, aspect + 0.1, cycle) - 0.03 * fi, 0.86 + 0.02 * sin(fi * 2.1) - 0.012 * fi);
    vec2 d = p - bird;
    float flap = 0.5 + 0.5 * sin(u_time * 6.0 + fi);
    float wing = abs(d.y + abs(d.x) * (0.3 + 0.5 * flap));
    col = mix(col, u_c[2], smoothstep(0.0015, 0.0, wing) * step(abs(d.x), 0.008) * 0.85);
  }
  for (int i = 0; i < 6; i++) {
    float k = float(i);
    float t = k / 5.0;
    float base = mix(0.4, 0.05, t) + WATER * (1.0 - t) * 0.5;
    float height = base + mix(0.22, 0.14, t) * ridge(p.x, k);
    float density = mix(0.26, 0.96, t);
    if (p.y < height && p.y > WATER) {
      float inside = height - p.y;
      float brush = noise(vec2(p.x * 140.0, p.y * 12.0 + k));
      float bleed = smoothstep(0.0, 0.012 + 0.01 * noise(p * 90.0), inside);
      vec3 ink = mix(u_c[1], u_c[2], t);
      ink = mix(ink, u_c[4], 0.25 * smoothstep(0.6, 0.9, brush));
      float fade = mix(1.0, 0.5, smoothstep(0.0, 0.12, inside));
      col = mix(col, ink, density * bleed * fade);
    }
    // Mist drifting between the ranges.
    float mist = smoothstep(0.05, 0.0, abs(p.y - base - 0.02)) * fbm(vec2(p.x * 3.0 + u_time * 0.01 * (k + 1.0), k));
    col = mix(col, u_c[0], mist * 0.5);
  }
  if (withBoat) {
    float bx = (0.45 + 0.2 * sin(u_time * 0.008)) * aspect;
    vec2 d = p - vec2(bx, WATER + 0.01);
    float hull = step(abs(d.x), 0.045 - max(0.0, -d.y) * 2.0) * step(-0.008, d.y) * step(d.y, 0.0);
    float body = step(abs(d.x + 0.01), 0.003) * step(0.0, d.y) * step(d.y, 0.035);
    vec2 hat = d - vec2(-0.01, 0.04);
    float hatMask = step(abs(hat.x), 0.012 - hat.y * 1.8) * step(0.0, hat.y) * step(hat.y, 0.007);
    float pole = step(abs(d.x - 0.02 + d.y * 0.4), 0.0012) * step(0.0, d.y) * step(d.y, 0.05);
    col = mix(col, u_c[5], max(max(hull, body), max(hatMask, pole)));
  }
  return col;
}

void main() {
  vec2 uv = gl_FragCoord.xy / u_resolution;
  aspect = u_resolution.x / u_resolution.y;
  vec2 p = vec2(uv.x * aspect, uv.y);
  vec3 col;
  if (p.y > WATER) {
    col = landscape(p, true);
  } else {
    float depth = WATER - p.y;
    vec2 q = vec2(p.x + 0.002 * sin(p.y * 300.0 + u_time), WATER + depth * 1.4);
    col = mix(paper(p), landscape(q, true), 0.35);
    float ripple = smoothstep(0.6, 1.0, sin(p.y * 420.0 + noise(p * 20.0) * 6.0)) * noise(vec2(p.x * 8.0, p.y * 80.0));
    col = mix(col, u_c[1], ripple * 0.18);
  }
  vec2 v = uv - 0.5;
  col *= 1.0 - 0.32 * dot(v, v);
  fragColor = vec4(dither(col), 1.0);
}
`);
