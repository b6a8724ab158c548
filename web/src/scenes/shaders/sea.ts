import { fragment } from "./common";

// The open sea at the palette's hour: sky, sun or moon, clouds and sharp-crested waves.
export const SEA = fragment(`
const float HORIZON = 0.42;
float aspect;
float dayWeight;

struct Sky { vec3 zenith; vec3 horizon; vec3 glow; };

Sky mixSky(Sky a, Sky b, float t) {
  return Sky(mix(a.zenith, b.zenith, t), mix(a.horizon, b.horizon, t), mix(a.glow, b.glow, t));
}

Sky skyAt(float h) {
  Sky night = Sky(vec3(0.01, 0.015, 0.05), vec3(0.05, 0.08, 0.17), vec3(0.25, 0.3, 0.45));
  Sky dawn = Sky(vec3(0.16, 0.2, 0.4), vec3(0.98, 0.6, 0.45), vec3(1.0, 0.62, 0.35));
  Sky day = Sky(vec3(0.1, 0.33, 0.75), vec3(0.66, 0.83, 0.96), vec3(1.0, 0.96, 0.86));
  Sky dusk = Sky(vec3(0.12, 0.11, 0.34), vec3(0.98, 0.47, 0.24), vec3(1.0, 0.42, 0.16));
  Sky s = night;
  s = mixSky(s, dawn, smoothstep(4.5, 6.3, h));
  s = mixSky(s, day, smoothstep(6.6, 9.0, h));
  s = mixSky(s, dusk, smoothstep(15.8, 18.0, h));
  s = mixSky(s, night, smoothstep(18.4, 20.2, h));
  return s;
}

// Position of the sun (z = 1) or the moon (z = 0) along the arc.
vec3 lightPosition(float h) {
  bool sun = h >= 5.2 && h <= 19.2;
  float progress = sun ? (h - 5.2) / 14.0 : mod(h - 19.2, 24.0) / 10.0;
  progress = clamp(progress, 0.0, 1.0);
  return vec3(mix(0.2, 0.8, progress) * aspect, 0.38 + 0.43 * sin(3.14159 * progress), sun ? 1.0 : 0.0);
}

vec3 skyColor(vec2 p, Sky s, vec3 light, bool withDisc) {
  float h = clamp((p.y - HORIZON) / (1.0 - HORIZON), 0.0, 1.0);
  vec3 col = mix(s.horizon, s.zenith, pow(h, 0.55));
  float d = length(p - light.xy);
  col += s.glow * exp(-d * 6.0) * (light.z > 0.5 ? 0.6 : 0.15);
  float night = 1.0 - dayWeight;
  if (night > 0.05) {
    vec2 id = floor(p * 120.0);
    float star = hash(id);
    if (star > 0.975) col += vec3(smoothstep(0.3, 0.0, length(fract(p * 120.0) - 0.5))) * night * h * (0.5 + 0.5 * sin(u_time * 2.0 + star * 50.0));
  }
  if (withDisc) {
    if (light.z > 0.5) {
      col = mix(col, vec3(1.0, 0.95, 0.82), smoothstep(0.032, 0.026, d));
    } else {
      float moon = smoothstep(0.026, 0.021, d) * (1.0 - 0.25 * noise((p - light.xy) * 90.0));
      col = mix(col, vec3(0.88, 0.9, 0.96), moon);
    }
  }
  // Perspective clouds drifting slowly.
  float above = p.y - HORIZON;
  if (above > 0.0) {
    float depth = 1.0 / (above + 0.08);
    vec2 cp = vec2((p.x - 0.5 * aspect) * depth * 0.35 + u_time * 0.004, depth * 0.6 - u_time * 0.002);
    float cloud = smoothstep(0.5, 0.8, fbm(cp * 1.3)) * smoothstep(0.0, 0.12, above);
    vec3 cloudColor = mix(s.horizon * 0.9, s.glow, 0.35) * (0.45 + 0.55 * dayWeight);
    col = mix(col, cloudColor, cloud * 0.8);
  }
  return col;
}

float waves(vec2 q) {
  float height = 0.0;
  float amplitude = 1.0;
  float frequency = 1.0;
  vec2 dir = vec2(1.0, 0.3);
  float weight = 0.0;
  for (int i = 0; i < 7; i++) {
    float x = dot(normalize(dir), q) * frequency + u_time * (0.9 + 0.25 * float(i));
    height += amplitude * exp(sin(x) - 1.0);
    weight += amplitude;
    amplitude *= 0.6;
    frequency *= 1.7;
    dir = vec2(dir.y * 1.3 - dir.x * 0.4, -dir.x + dir.y * 0.6);
  }
  return height / weight;
}

void main() {
  vec2 p = gl_FragCoord.xy / u_resolution.y;
  aspect = u_resolution.x / u_resolution.y;
  float hour = mod(u_hour, 24.0);
  Sky s = skyAt(hour);
  vec3 light = lightPosition(hour);
  dayWeight = smoothstep(4.5, 7.5, hour) * (1.0 - smoothstep(17.5, 20.2, hour));
  vec3 col;
  if (p.y >= HORIZON) {
    col = skyColor(p, s, light, true);
  } else {
    float below = HORIZON - p.y;
    float depth = 0.1 / below;
    vec2 q = vec2((p.x - 0.5 * aspect) * depth * 9.0, depth * 9.0);
    float e = 0.02 * depth;
    float h0 = waves(q);
    vec2 slope = vec2(waves(q + vec2(e, 0.0)) - h0, waves(q + vec2(0.0, e)) - h0) / e;
    float calm = 1.0 / (1.0 + depth * 0.08);
    slope *= calm * 0.45;
    float fresnel = clamp(0.25 + 0.75 * pow(1.0 - clamp(below * 2.2, 0.0, 1.0), 3.0), 0.0, 1.0);
    vec2 mirrored = vec2(p.x + slope.x * 0.02, HORIZON + below * 0.6 + slope.y * 0.03);
    vec3 reflected = skyColor(mirrored, s, light, false);
    vec3 deep = s.zenith * 0.35 + vec3(0.0, 0.03, 0.05);
    col = mix(deep, reflected, fresnel);
    float path = exp(-abs(p.x - light.x) * (18.0 / (0.3 + below * 6.0)));
    float sparkle = smoothstep(0.6, 0.9, h0 + 0.3 * noise(q * 3.0));
    float strength = light.z > 0.5 ? 1.0 : 0.5;
    col += s.glow * path * sparkle * strength * (1.0 - below * 1.5) * 1.4;
  }
  fragColor = vec4(dither(col), 1.0);
}
`);
