import { fragment } from "./common";

// Rain on a window at night: a blurred city of lights behind beads and running drops.
export const RAIN = fragment(`
float aspect;

vec3 city(vec2 p, float sharp) {
  vec3 col = mix(u_c[1], u_c[0], clamp(p.y, 0.0, 1.0));
  for (int l = 0; l < 5; l++) {
    float fl = float(l);
    float cells = 3.2 + 1.5 * fl;
    vec2 g = p * cells + vec2(u_time * 0.015 * (1.0 + fl), fl * 7.3);
    vec2 id = floor(g);
    vec2 f = fract(g) - 0.5;
    float h = hash(id + fl * 13.1);
    if (h < 0.7) {
      vec2 offset = (hash2(id + fl) - 0.5) * 0.5;
      float radius = 0.22 + 0.14 * hash(id + 5.3);
      float soft = mix(0.55, 0.85, sharp);
      float light = smoothstep(radius, radius * soft, length(f - offset));
      float kind = hash(id + 2.3);
      vec3 tone = kind < 0.45 ? u_c[2] : (kind < 0.75 ? u_c[3] : u_c[4]);
      float pulse = 0.7 + 0.3 * sin(u_time * (0.4 + h) + h * 20.0);
      float fade = 1.0 - smoothstep(0.25, 0.95, p.y);
      col += tone * light * 0.42 * pulse * fade * (1.0 - 0.12 * fl);
    }
  }
  return col;
}

// Beads on the glass: xy the refraction offset, z the coverage.
vec3 beads(vec2 p, float cells, float seed) {
  vec2 g = p * cells;
  vec2 id = floor(g);
  vec2 f = fract(g) - 0.5;
  vec2 offset = (hash2(id + seed) - 0.5) * 0.6;
  float life = fract(u_time * (0.03 + 0.05 * hash(id + seed + 3.0)) + hash(id + seed));
  float size = 0.28 * sin(3.14159 * life) * step(0.45, hash(id + seed + 7.0));
  vec2 d = f - offset;
  float m = size > 0.01 ? smoothstep(size, size * 0.55, length(d)) : 0.0;
  return vec3(d * m, m);
}

// A running drop and its trail: xy the refraction offset, z the drop, w the wiped trail.
vec4 runners(vec2 p, float columns, float seed) {
  float cx = p.x * columns;
  float id = floor(cx);
  float speed = 0.1 + 0.14 * hash(vec2(id, seed));
  float head = 1.15 - fract(u_time * speed + hash(vec2(id, seed + 1.0))) * 1.3;
  float wobble = 0.16 * sin(p.y * 23.0 + id) * sin(p.y * 7.0 + u_time * 0.5);
  float fx = fract(cx) - 0.5 - wobble;
  vec2 d = vec2(fx, (p.y - head) * columns * 0.55);
  float drop = smoothstep(0.2, 0.12, length(d));
  float above = p.y - head;
  float trail = smoothstep(0.12, 0.05, abs(fx)) * step(0.0, above) * smoothstep(0.4, 0.0, above);
  float tiny = smoothstep(0.09, 0.03, length(vec2(fx, fract(p.y * columns * 3.0) - 0.5) * vec2(1.0, 0.6))) * trail;
  return vec4(d * drop * 0.6 + vec2(fx, 0.0) * tiny, max(drop, tiny), trail);
}

void main() {
  vec2 uv = gl_FragCoord.xy / u_resolution;
  aspect = u_resolution.x / u_resolution.y;
  vec2 p = vec2(uv.x * aspect, uv.y);
  vec3 small = beads(p, 25.0, 1.0);
  vec3 large = beads(p, 13.0, 9.0);
  vec4 run1 = runners(p, 5.0, 3.0);
  vec4 run2 = runners(p + vec2(0.37, 0.0), 8.5, 11.0);
  float water = clamp(max(max(small.z, large.z), max(run1.z, run2.z)), 0.0, 1.0);
  float trail = clamp(max(run1.w, run2.w), 0.0, 1.0);
  vec2 bend = small.xy * 0.5 + large.xy + run1.xy + run2.xy;
  vec3 fogged = mix(city(p, 0.0), u_c[1] * 0.9, 0.18) * 0.82;
  vec3 wiped = city(p, 1.0);
  vec3 col = mix(fogged, wiped, trail * 0.8);
  // A drop shows the street upside down, shifted by its slope.
  vec3 inDrop = city(vec2(p.x + bend.x * 0.8, 0.36 - bend.y * 1.6), 1.0);
  inDrop += u_c[5] * smoothstep(0.05, 0.12, length(bend)) * 0.25;
  inDrop *= 1.0 - 0.5 * smoothstep(0.08, 0.16, length(bend));
  col = mix(col, inDrop, water);
  fragColor = vec4(dither(col), 1.0);
}
`);
